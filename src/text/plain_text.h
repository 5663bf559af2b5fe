#pragma once

#include <string>
#include <string_view>

/// Small text helpers that the game and the score server both need for the HTTP and HTML they
/// speak: plain C++, ASCII rules, no locale.
namespace vintor::text {

/// `text` without the spaces and tabs around it, as HTTP header values and list items are read.
std::string_view trimmed(std::string_view text);

/// Whether `a` and `b` are the same but for the case of ASCII letters, as HTTP names and
/// tokens compare.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// Appends `text` with the five characters that could end an HTML text or attribute value
/// written as entities.
void appendEscapedHtml(std::string& out, std::string_view text);
std::string escapedHtml(std::string_view text);

/// Whether a Content-Type value names `mediaType`, whatever parameters follow it and in any
/// letter case.
bool namesMediaType(std::string_view contentType, std::string_view mediaType);

} // namespace vintor::text
