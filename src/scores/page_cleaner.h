#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>

namespace vintor {

/// How much of a page the view is given, so that its layout stays quick and its HTML reader
/// (which has no limits of its own) never runs out of stack.
struct CleanPageLimits {
    /// Elements inside elements; deeper ones give up their tags and keep their text.
    int depth = 24;
    /// Table rows of the whole page; the rest is left out with a line saying so.
    int rows = 200;
    /// Elements of the whole page; the rest is left out with a line saying so.
    int elements = 4'000;
    /// Characters of text of the whole page.
    int textCharacters = 200'000;
    /// How long parsing may take, and how much memory, before the page is given up as too
    /// complex.
    std::chrono::milliseconds parseTime{10'000};
    std::size_t parseMemory = 256 * 1024 * 1024;
};

/// A remote page made safe for the text view, on any thread: decoded by the charset of its
/// Content-Type, else of its <meta>, else as UTF-8; parsed as HTML5 by Gumbo; and written anew
/// with only what the view draws (text, headings, paragraphs, tables, lists, links and the
/// style, class, bgcolor and align attributes), within `limits`. Nothing when the page is too
/// complex to parse in time.
std::optional<QString> cleanPage(const QByteArray& body, const QByteArray& contentType,
                                 const CleanPageLimits& limits = {});

} // namespace vintor
