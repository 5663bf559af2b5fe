/*
 * Trims, compares and HTML-escapes byte strings. The media type check builds on the first two, and
 * a trimmed view still points into the caller's buffer, which must outlive it.
 */
#include "plain_text.h"

#include <algorithm>
#include <cctype>

namespace vintor::text {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values other than EOF, which a signed char above 127
        // would give.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void appendEscapedHtml(std::string& out, std::string_view text) {
    // A single pass over the input, so the ampersand of an entity just written is not escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

std::string escapedHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendEscapedHtml(escaped, text);
    return escaped;
}

bool namesMediaType(std::string_view contentType, std::string_view mediaType) {
    // Without a semicolon, find gives npos and substr keeps the whole value; "text/html ;
    // charset=utf-8" is cut to "text/html " and then trimmed.
    return equalsIgnoringCase(trimmed(contentType.substr(0, contentType.find(';'))), mediaType);
}

} // namespace vintor::text
