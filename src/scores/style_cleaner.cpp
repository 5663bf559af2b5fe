#include "style_cleaner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace vintor {

namespace {

/// How large a length of a property may be, per unit; a length of another unit is not kept.
struct LengthBounds {
    double px;
    double smallestPx = 0;
    /// Whether percentages (of the width around) are kept.
    bool percentages = false;
    /// Whether numbers without a unit are kept, within the same bounds.
    bool plainNumbers = false;
};

constexpr LengthBounds fontSizes{page_sizes::largestText, page_sizes::smallestText};
constexpr LengthBounds spacings{page_sizes::largestSpacing};
constexpr LengthBounds borderWidths{page_sizes::largestBorder};
constexpr LengthBounds widths{page_sizes::largestWidth, 0, true};
/// The weights a font has, by number.
constexpr LengthBounds fontWeights{900, 100, false, true};

/// The properties kept, and what their lengths may be; none for properties without lengths.
struct KeptProperty {
    std::string_view name;
    std::optional<LengthBounds> lengths;
};

constexpr std::array keptProperties{
    KeptProperty{"color", std::nullopt},
    KeptProperty{"background-color", std::nullopt},
    KeptProperty{"background", std::nullopt},
    KeptProperty{"font-family", std::nullopt},
    KeptProperty{"font-size", fontSizes},
    KeptProperty{"font-weight", fontWeights},
    KeptProperty{"font-style", std::nullopt},
    KeptProperty{"text-align", std::nullopt},
    KeptProperty{"vertical-align", std::nullopt},
    KeptProperty{"text-decoration", std::nullopt},
    KeptProperty{"white-space", std::nullopt},
    KeptProperty{"border-collapse", std::nullopt},
    KeptProperty{"padding", spacings},
    KeptProperty{"padding-top", spacings},
    KeptProperty{"padding-right", spacings},
    KeptProperty{"padding-bottom", spacings},
    KeptProperty{"padding-left", spacings},
    KeptProperty{"margin", spacings},
    KeptProperty{"margin-top", spacings},
    KeptProperty{"margin-right", spacings},
    KeptProperty{"margin-bottom", spacings},
    KeptProperty{"margin-left", spacings},
    KeptProperty{"border", borderWidths},
    KeptProperty{"border-top", borderWidths},
    KeptProperty{"border-right", borderWidths},
    KeptProperty{"border-bottom", borderWidths},
    KeptProperty{"border-left", borderWidths},
    KeptProperty{"border-width", borderWidths},
    KeptProperty{"border-style", std::nullopt},
    KeptProperty{"border-color", std::nullopt},
    KeptProperty{"width", widths},
};

/// Vertical alignments that move text without resizing it: "sub" and "super" draw it at two
/// thirds of its size.
constexpr std::array unsizedAlignments{std::string_view("baseline"), std::string_view("top"),
                                       std::string_view("middle"), std::string_view("bottom")};

/// Font sizes by keyword below 12 pixels.
constexpr std::array tinyFontKeywords{std::string_view("xx-small"), std::string_view("x-small"),
                                      std::string_view("small"), std::string_view("smaller")};

std::string lowered(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// Without /* comments */, which could hide anything between two halves of a word.
std::string withoutComments(std::string_view sheet) {
    std::string result;
    for (std::size_t at = 0; at < sheet.size();) {
        if (sheet.substr(at, 2) == "/*") {
            const std::size_t end = sheet.find("*/", at + 2);
            at = end == std::string_view::npos ? sheet.size() : end + 2;
            result += ' ';
        } else {
            result += sheet[at++];
        }
    }
    return result;
}

/// Characters a kept value may hold: words, numbers, hex colours, lists and quoted font names.
/// No backslash (escapes), parenthesis (url(), expression(), calc()) or semicolon.
bool isPlainValue(std::string_view value) {
    return !value.empty() && std::ranges::all_of(value, [](unsigned char c) {
        return std::isalnum(c) ||
               std::string_view(" #.,%-'\"").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

/// `value` with each length clamped to `bounds`; none when a length has a unit other than px,
/// pt or em, or a number cannot be read.
std::optional<std::string> clampLengths(std::string_view value, const LengthBounds& bounds) {
    std::string result;
    for (std::size_t at = 0; at < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[at]);
        const bool startsNumber =
            std::isdigit(c) || ((c == '.' || c == '-') && at + 1 < value.size() &&
                                std::isdigit(static_cast<unsigned char>(value[at + 1])));
        const bool inWord = at > 0 && (std::isalnum(static_cast<unsigned char>(value[at - 1])) ||
                                       value[at - 1] == '#' || value[at - 1] == '-');
        if (!startsNumber || inWord) {
            // Inside a word or a hex colour, digits are no length.
            result += value[at++];
            continue;
        }
        double number = 0;
        const auto [end, error] =
            std::from_chars(value.data() + at, value.data() + value.size(), number);
        if (error != std::errc()) {
            return std::nullopt;
        }
        at = static_cast<std::size_t>(end - value.data());
        std::size_t unitEnd = at;
        while (
            unitEnd < value.size() &&
            (std::isalpha(static_cast<unsigned char>(value[unitEnd])) || value[unitEnd] == '%')) {
            ++unitEnd;
        }
        const std::string unit = lowered(value.substr(at, unitEnd - at));
        at = unitEnd;
        // Lengths in pixels as the view takes them: a point is 4/3 of a pixel, an em 16.
        if (unit == "%" && bounds.percentages) {
            result += std::to_string(std::lround(std::clamp(number, 0.0, 100.0))) + "%";
            continue;
        }
        if (unit.empty() && bounds.plainNumbers) {
            result += std::to_string(std::lround(std::clamp(number, bounds.smallestPx, bounds.px)));
            continue;
        }
        const double scale = unit == "px" || (unit.empty() && number == 0) ? 1.0
                             : unit == "pt"                                ? 4.0 / 3.0
                             : unit == "em"                                ? 16.0
                                                                           : -1.0;
        if (scale < 0) {
            return std::nullopt;
        }
        const double px = std::clamp(number * scale, bounds.smallestPx, bounds.px);
        result += std::to_string(std::lround(px)) + "px";
    }
    return result;
}

/// "property: value" as kept, or nothing.
std::optional<std::string> cleanDeclaration(std::string_view declaration) {
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string name = lowered(trimmed(declaration.substr(0, colon)));
    std::string_view value = trimmed(declaration.substr(colon + 1));
    if (const std::size_t important = lowered(value).find("!important");
        important != std::string::npos) {
        value = trimmed(value.substr(0, important));
    }
    const auto kept = std::ranges::find(keptProperties, name, &KeptProperty::name);
    if (kept == keptProperties.end() || !isPlainValue(value)) {
        return std::nullopt;
    }
    const std::string valueWords = lowered(value);
    if (name == "font-size" &&
        std::ranges::find(tinyFontKeywords, valueWords) != tinyFontKeywords.end()) {
        return name + ": 12px";
    }
    if (name == "vertical-align" &&
        std::ranges::find(unsizedAlignments, valueWords) == unsizedAlignments.end()) {
        return std::nullopt;
    }
    if (!kept->lengths) {
        return name + ": " + std::string(value);
    }
    const std::optional<std::string> clamped = clampLengths(value, *kept->lengths);
    if (!clamped) {
        return std::nullopt;
    }
    return name + ": " + *clamped;
}

std::string cleanDeclarations(std::string_view declarations) {
    std::string result;
    for (std::size_t start = 0; start <= declarations.size();) {
        std::size_t end = declarations.find(';', start);
        if (end == std::string_view::npos) {
            end = declarations.size();
        }
        if (const auto kept = cleanDeclaration(declarations.substr(start, end - start))) {
            result += (result.empty() ? "" : "; ") + *kept;
        }
        start = end + 1;
    }
    return result;
}

/// Type, class, id, descendant and child selectors, in a list: what the view matches.
bool isPlainSelector(std::string_view selector) {
    return !selector.empty() && std::ranges::all_of(selector, [](unsigned char c) {
        return std::isalnum(c) || std::string_view(" \t\r\n.#_->,*").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
    });
}

/// Where the block that opens at `open` ends, past its closing brace, nested blocks included.
std::size_t afterBlock(std::string_view sheet, std::size_t open) {
    int depth = 0;
    for (std::size_t at = open; at < sheet.size(); ++at) {
        depth += sheet[at] == '{' ? 1 : sheet[at] == '}' ? -1 : 0;
        if (depth == 0) {
            return at + 1;
        }
    }
    return sheet.size();
}

} // namespace

std::string cleanStyleSheet(std::string_view sheet, const StyleLimits& limits) {
    const std::string text = withoutComments(sheet.substr(0, limits.sheetBytes));
    const std::string_view rest(text);
    std::string result;
    int rules = 0;
    for (std::size_t at = 0; at < rest.size() && rules < limits.rules;) {
        const std::size_t open = rest.find_first_of("{;", at);
        if (open == std::string_view::npos) {
            break;
        }
        const std::string_view prelude = trimmed(rest.substr(at, open - at));
        if (rest[open] == ';') {
            // A statement at-rule such as @import or @charset: left out.
            at = open + 1;
            continue;
        }
        const std::size_t next = afterBlock(rest, open);
        // At-rules with blocks (@media, @font-face) and their rules are left out whole.
        if (!prelude.starts_with('@') && isPlainSelector(prelude)) {
            const std::string_view block = rest.substr(open + 1, next - open - 1);
            const std::string declarations =
                cleanDeclarations(block.ends_with('}') ? block.substr(0, block.size() - 1) : block);
            if (!declarations.empty()) {
                result += std::string(prelude) + " { " + declarations + " }\n";
                ++rules;
            }
        }
        at = next;
    }
    return result;
}

std::string cleanStyleAttribute(std::string_view declarations, const StyleLimits& limits) {
    return cleanDeclarations(declarations.substr(0, limits.attributeBytes));
}

} // namespace vintor
