#pragma once

#include "results_table.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// What a page shows: the verified results of a period, or every result of it.
struct PageQuery {
    Period period = Period::all;
    bool verifiedOnly = true;
};

/// A page request's query read, or the reason it cannot be.
struct PageQueryCheck {
    std::optional<PageQuery> query;
    std::string problem;
};

inline constexpr std::array<Period, 3> allPeriods{Period::day, Period::week, Period::all};

/// How a query names `period`: "day", "week" or "all".
std::string_view periodKey(Period period);

/// "period=day|week|all" and "verified=0|1", in any order, from the query of a page request;
/// all time and the verified results when the query has neither.
PageQueryCheck readPageQuery(std::string_view query);

} // namespace vintor::server
