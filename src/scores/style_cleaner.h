#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vintor {

/// How large a page may make what it sizes, in pixels, in its style and its HTML alike.
namespace page_sizes {
/// Text can be read from 12 pixels on; larger than a heading needs only pushes the table away.
constexpr int smallestText = 12;
constexpr int largestText = 48;
/// Room around and between cells.
constexpr int largestSpacing = 40;
constexpr int largestBorder = 8;
/// A width never wider than a large screen.
constexpr int largestWidth = 2000;
} // namespace page_sizes

/// How much of a page's style reaches the text view.
struct StyleLimits {
    /// Bytes of all the page's style sheets that are read; the rest is left out.
    std::size_t sheetBytes = 32 * 1024;
    /// Rules kept of all the sheets.
    int rules = 200;
    /// Bytes of one style attribute that are read.
    std::size_t attributeBytes = 1024;
};

/// A page's style sheet reduced to what is safe for the text view to draw, as "selector {
/// property: value; … }" rules: colours, backgrounds, the font's family, size, weight and style,
/// text alignment, padding, margins, borders and widths, with every number clamped to what a
/// table needs (page_sizes). Nothing that fetches (url(), @import), positions, hides or
/// computes is kept, nor any at-rule or selector beyond type, class, id, descendant and child.
/// At most `limits.rules` rules of the first `limits.sheetBytes` bytes.
std::string cleanStyleSheet(std::string_view sheet, const StyleLimits& limits = {});

/// The declarations of a style attribute, kept by the same rules; empty when none is left.
std::string cleanStyleAttribute(std::string_view declarations, const StyleLimits& limits = {});

} // namespace vintor
