#pragma once

#include "score_store.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// How many results the page lists.
constexpr int pageRows = 100;

/// "day", "week" or "all" from the query of a page request; all time when the query has none.
std::optional<Period> pagePeriod(std::string_view query);

/// Escapes the five characters that mean something in HTML text and attributes.
std::string escapeHtml(std::string_view text);

/// The high-score page: Russian, UTF-8, HTML 4 tables with the CSS that the game's text view
/// draws, no scripts and nothing loaded from elsewhere. `newestId` marks the row of the result
/// that arrived last when it is among `results`.
std::string renderScorePage(const std::vector<StoredResult>& results, Period period,
                            long long newestId);

/// Pages rendered once and handed out until a commit or the passing time makes them stale.
class ScorePageCache {
public:
    explicit ScorePageCache(ScoreStore& store) : store(store) {}

    /// The page of `period` at `now`; renders it again after a commit or after a second,
    /// for results leave the day and the week as time goes by.
    std::string page(Period period, UtcMicros now);

private:
    struct Rendered {
        std::string html;
        std::uint64_t commits = 0;
        UtcMicros renderedAt = 0;
        bool valid = false;
    };

    ScoreStore& store;
    std::mutex lock;
    std::array<Rendered, 3> pages;
};

} // namespace vintor::server
