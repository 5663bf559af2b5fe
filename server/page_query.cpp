/*
 * Reads the score page's query into a PageQuery, refusing the whole query at the first item that
 * does not fit; an empty query gives the defaults.
 */
#include "page_query.h"

#include "key_value_pairs.h"

#include <algorithm>

namespace vintor::server {

namespace {

// The order must match Period's values and allPeriods, as a position here is used as an index
// there.
constexpr std::array<std::string_view, 3> periodKeys{"day", "week", "all"};

} // namespace

std::string_view periodKey(Period period) {
    return periodKeys[static_cast<std::size_t>(period)];
}

PageQueryCheck readPageQuery(std::string_view query) {
    PageQuery page;
    bool periodGiven = false;
    bool filterGiven = false;
    while (!query.empty()) {
        const KeyValue pair = takeKeyValue(query, '&');
        const std::string_view value = pair.value.value_or(std::string_view());
        if (pair.key == "verified" && !filterGiven && (value == "0" || value == "1")) {
            filterGiven = true;
            page.verifiedOnly = value == "1";
            continue;
        }
        if (pair.key == "verified") {
            return {std::nullopt, "verified is not 0 or 1"};
        }
        const auto key = std::ranges::find(periodKeys, value);
        // An unknown key, a second period and the empty item in "period=day&&verified=1" all end
        // here.
        if (pair.key != "period" || periodGiven || key == periodKeys.end()) {
            return {std::nullopt, "period is not day, week or all"};
        }
        periodGiven = true;
        page.period = allPeriods[static_cast<std::size_t>(key - periodKeys.begin())];
    }
    return {page, {}};
}

} // namespace vintor::server
