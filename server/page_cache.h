#pragma once

#include "answer_once.h"
#include "database_workers.h"
#include "page_query.h"
#include "replays_table.h"
#include "reply.h"
#include "score_page.h"
#include "score_store.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vintor::server {

/// The pages, read on a pool of their own and kept ready to send, body and all, until a commit or
/// a reader's newer result makes them stale. A kept page older than a second is still sent at
/// once, while one read in the background replaces it (stale-while-revalidate), as long as it is
/// younger than keptPageAge; the page says when it was read. A request never waits for the
/// database longer than the deadline: then it gets the last page read, or 503 when there is none.
class PageCache {
public:
    using Clock = std::chrono::steady_clock;

    /// Reads through `readerThreads` connections of their own to the store's database.
    PageCache(const ScoreStore& store, int readerThreads);

    /// Answers with the page `shown`, with `yourResult` marked when it is not 0 and shown with its
    /// record's verdict whether or not the page lists it: from the page read last when it is
    /// fresh, else after a new read.
    /// The page is written in `language`.
    void answer(PageQuery shown, long long yourResult, PageLanguage language, Send send);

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
        /// With the newest result marked, for every reader without a result of their own: sent
        /// as it is, shared by every reply that carries it; one for each language.
        std::array<std::shared_ptr<const std::string>, pageLanguages.size()> html;
    };
    /// A reader's own result, read for them alone.
    using Own = std::shared_ptr<const OwnResult>;
    struct Waiting {
        long long yourResult = 0;
        Own own;
        PageLanguage language = PageLanguage::russian;
        std::unique_ptr<AnswerOnce<Reply>> answer;
    };
    /// A reader whose own result is being read, before their page is.
    struct OwnRead {
        PageQuery shown;
        long long yourResult = 0;
        PageLanguage language = PageLanguage::russian;
        std::shared_ptr<AnswerOnce<Reply>> answer;
    };
    /// One page's readings.
    struct PageReads {
        /// Read without the lock by the readers it serves as it is; written under it.
        std::atomic<std::shared_ptr<const Page>> latest;
        bool reading = false;
        Clock::time_point readStarted;
        std::vector<Waiting> waiting;
    };

    /// Moves the requests for which `taken` holds out of `waiting`, in their order.
    template <class Taken>
    static std::vector<Waiting> takeWaiting(std::vector<Waiting>& waiting, Taken taken);
    /// The page with the reader's result marked; 503 when no page could be read yet.
    static Reply pageReply(const Page* page, PageQuery shown, long long yourResult, const Own& own,
                           PageLanguage language);
    /// answer() once the reader's own result is known.
    void answerWith(PageQuery shown, long long yourResult, Own own, PageLanguage language,
                    Send send);
    /// Whether `page` may be sent now: read since the last commit of results, with the reader's
    /// result on it, and younger than keptPageAge.
    bool sendable(const Page& page, Clock::time_point now, long long yourResult) const;
    /// Queues a read of `shown`; the caller has marked it as reading.
    void read(PageQuery shown);
    void readDone(PageQuery shown, std::shared_ptr<const Page> page);
    void readFailed(PageQuery shown);
    PageReads& readsOf(PageQuery shown);

    const ScoreStore& store;
    std::mutex lock;
    /// By period, then all results or only the verified.
    std::array<std::array<PageReads, 2>, 3> pages;
    std::vector<OwnRead> ownReads;
    /// Last, so that its threads stop before what they fill goes.
    DatabaseWorkers readers;
};

} // namespace vintor::server
