#pragma once

#include "read_pool.h"
#include "reply.h"
#include "score_store.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// How many results the page lists.
constexpr int pageRows = 100;

/// What a page shows: the results of a period, or only the verified ones among them.
struct PageQuery {
    Period period = Period::all;
    bool verifiedOnly = false;
};

/// A page request's query read, or the reason it cannot be.
struct PageQueryCheck {
    std::optional<PageQuery> query;
    std::string problem;
};

/// "period=day|week|all" and "verified=0|1", in any order, from the query of a page request;
/// all time and every result when the query has neither.
PageQueryCheck readPageQuery(std::string_view query);

/// Escapes the five characters that mean something in HTML text and attributes.
std::string escapeHtml(std::string_view text);

/// The row the page marks: the result that arrived last, or the reader's own.
struct Highlight {
    long long id = 0;
    bool yours = false;
};

/// The high-score page: Russian, UTF-8, HTML 4 tables with the CSS that the game's text view
/// draws, no scripts and nothing loaded from elsewhere. The row of `highlight` is marked when it
/// is among `results`, verified results link to their records, and the bottom line says when
/// the table was read, `madeAt`.
std::string renderScorePage(const std::vector<StoredResult>& results, PageQuery shown,
                            Highlight highlight, UtcMicros madeAt);

/// The pages, read on a pool of their own and handed out until a commit, the passing time or a
/// reader's newer result makes them stale. A request never waits for the database longer than
/// the deadline: then it gets the last page read, or 503 when there is none.
class ScorePages {
public:
    using Clock = std::chrono::steady_clock;

    /// Reads through `readerThreads` connections of their own to the store's database.
    ScorePages(const ScoreStore& store, int readerThreads);

    /// Answers with the page `shown`, with `yourResult` marked when it is not 0: from the page
    /// read last when it is fresh, else after a new read.
    void answer(PageQuery shown, long long yourResult, Send send);

    /// Answers the requests that have waited past the deadline with the page read last.
    void expireOverdue(Clock::time_point now);

private:
    struct Page {
        std::vector<StoredResult> results;
        long long newestId = 0;
        /// The store's commits before the read.
        std::uint64_t commits = 0;
        Clock::time_point readAt;
        UtcMicros madeAt = 0;
        /// With the newest result marked, for every reader without a result of their own.
        std::string html;
    };
    struct Waiting {
        long long yourResult = 0;
        Clock::time_point arrived;
        Send send;
    };
    /// One page's readings.
    struct PageReads {
        std::shared_ptr<const Page> latest;
        bool reading = false;
        Clock::time_point readStarted;
        std::vector<Waiting> waiting;
    };

    /// Moves the requests for which `taken` holds out of `waiting`, in their order.
    template <class Taken>
    static std::vector<Waiting> takeWaiting(std::vector<Waiting>& waiting, Taken taken);
    /// The page with the reader's result marked; 503 when no page could be read yet.
    static Reply pageReply(const Page* page, PageQuery shown, long long yourResult);
    bool fresh(const Page& page, Clock::time_point now, long long yourResult) const;
    /// Queues a read of `shown`; the caller has marked it as reading.
    void read(PageQuery shown);
    void readDone(PageQuery shown, std::shared_ptr<const Page> page);
    void readFailed(PageQuery shown);
    PageReads& readsOf(PageQuery shown);

    const ScoreStore& store;
    std::mutex lock;
    /// By period, then all results or only the verified.
    std::array<std::array<PageReads, 2>, 3> pages;
    /// Last, so that its threads stop before what they fill goes.
    ReadPool readers;
};

} // namespace vintor::server
