#include "page_language.h"

#include "text/plain_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace vintor::server {

namespace {

/// Browsers send a handful of ranges; the rest of a longer field is not read.
constexpr int mostRanges = 16;
/// Weights are read to thousandths, as the field writes them ("q=0.875").
constexpr int fullWeight = 1000;

struct LanguageTag {
    std::string_view tag;
    PageLanguage language;
};

constexpr std::array<LanguageTag, 2> ourLanguages{{
    {"ru", PageLanguage::russian},
    {"en", PageLanguage::english},
}};

/// Ours of a language range such as "en-GB"; nothing for another language or "*".
std::optional<PageLanguage> ourLanguage(std::string_view range) {
    const std::string_view primary = range.substr(0, range.find('-'));
    for (const LanguageTag& ours : ourLanguages) {
        if (text::equalsIgnoringCase(primary, ours.tag)) {
            return ours.language;
        }
    }
    return std::nullopt;
}

/// The weight of the parameters after a range (";q=0.5"), in thousandths; a weight that is not
/// one counts as none.
int weightOf(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';', 1);
        const std::string_view parameter = text::trimmed(parameters.substr(1, end - 1));
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end);
        if (parameter.size() < 2 || !text::equalsIgnoringCase(parameter.substr(0, 2), "q=")) {
            continue;
        }
        const std::string_view value = parameter.substr(2);
        if (value.empty() || (value[0] != '0' && value[0] != '1')) {
            return 0;
        }
        int weight = (value[0] - '0') * fullWeight;
        int place = fullWeight / 10;
        for (const char digit : value.substr(std::min<std::size_t>(2, value.size()))) {
            if (place == 0 || !std::isdigit(static_cast<unsigned char>(digit))) {
                break;
            }
            weight += (digit - '0') * place;
            place /= 10;
        }
        return std::min(weight, fullWeight);
    }
    return fullWeight;
}

} // namespace

PageLanguage pageLanguageOf(std::string_view acceptLanguage) {
    PageLanguage best = PageLanguage::russian;
    int bestWeight = 0;
    for (int ranges = 0; ranges < mostRanges && !acceptLanguage.empty(); ++ranges) {
        const std::size_t comma = acceptLanguage.find(',');
        const std::string_view item = acceptLanguage.substr(0, comma);
        acceptLanguage =
            comma == std::string_view::npos ? std::string_view() : acceptLanguage.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::optional<PageLanguage> language =
            ourLanguage(text::trimmed(item.substr(0, semicolon)));
        const int weight =
            semicolon == std::string_view::npos ? fullWeight : weightOf(item.substr(semicolon));
        if (language && weight > bestWeight) {
            best = *language;
            bestWeight = weight;
        }
    }
    return best;
}

} // namespace vintor::server
