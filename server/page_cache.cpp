/*
 * Answers score page requests from the last read of each period and filter, and reads again when
 * that page is too old or a commit has come since. A request with a result of its own first has
 * that result read, then joins the common path in answerWith(), which replies at once or leaves
 * the request waiting for a read. A wait ends in readDone(), readFailed() or, past the deadline,
 * expireOverdue(). The lock guards the waiting lists and reading flags, while pages are rendered
 * and replies given outside it.
 */
#include "page_cache.h"

#include <algorithm>
#include <iterator>

namespace vintor::server {

namespace {

/// Pages older than this are read again even without a commit of this server: results leave
/// the day and the week as time goes by, and other servers may have stored some.
constexpr std::chrono::seconds pageLifetime{1};
/// A kept page older than this is not sent before a read has had its chance to replace it.
constexpr std::chrono::seconds keptPageAge{30};

constexpr std::string_view htmlType = "text/html; charset=utf-8";

} // namespace

template <class Taken>
std::vector<PageCache::Waiting> PageCache::takeWaiting(std::vector<Waiting>& waiting, Taken taken) {
    // The test is negated so that those who stay come first and the taken ones form a tail to move
    // out and erase; a stable partition keeps both groups in order.
    const auto kept = std::stable_partition(waiting.begin(), waiting.end(),
                                            [&](const Waiting& one) { return !taken(one); });
    std::vector<Waiting> took(std::make_move_iterator(kept),
                              std::make_move_iterator(waiting.end()));
    waiting.erase(kept, waiting.end());
    return took;
}

Reply PageCache::pageReply(const Page* page, PageQuery shown, long long yourResult, const Own& own,
                           PageLanguage language) {
    if (page == nullptr) {
        return retryLaterReply(http_status::unavailable, "the table cannot be read just now",
                               retryAfterSeconds);
    }
    Reply reply{http_status::ok, "OK", std::string(htmlType), {}, {}};
    // Readers without a result share the string rendered by read(); the others cost a rendering
    // each, on the calling thread.
    if (yourResult == 0) {
        reply.keptBody = page->html[static_cast<std::size_t>(language)];
    } else {
        reply.body = renderScorePage(page->results, shown, {yourResult, true}, page->madeAt,
                                     own.get(), language);
    }
    return reply;
}

PageCache::PageCache(const ScoreStore& store, int readerThreads)
    : store(store), readers(store.database(), LogArea::storage, readerThreads) {}

// A result stored after the page was read has a higher id than its newestId: result 120 is not
// served from a page whose newest is 119. A yourResult of 0 passes that test.
bool PageCache::sendable(const Page& page, Clock::time_point now, long long yourResult) const {
    return page.commits == store.commits() && now - page.readAt < keptPageAge &&
           yourResult <= page.newestId;
}

PageCache::PageReads& PageCache::readsOf(PageQuery shown) {
    return pages[static_cast<std::size_t>(shown.period)][shown.verifiedOnly ? 1 : 0];
}

void PageCache::answer(PageQuery shown, long long yourResult, PageLanguage language, Send send) {
    if (yourResult == 0) {
        answerWith(shown, 0, nullptr, language, std::move(send));
        return;
    }
    // Shared by the ownReads entry and the job below, since either expireOverdue() or the reader
    // thread may be the one to answer.
    auto once = std::make_shared<AnswerOnce<Reply>>(std::move(send));
    {
        const std::lock_guard guard(lock);
        std::erase_if(ownReads, [](const OwnRead& read) { return read.answer->given(); });
        ownReads.push_back({shown, yourResult, language, once});
    }
    const Send giveOnce = [once](Reply reply) { once->give(std::move(reply)); };
    readers.run(
        [this, shown, yourResult, language, once, giveOnce](soci::session& session) {
            // The request may have expired while the job was queued; then its queries are spared.
            if (once->given()) {
                return;
            }
            std::optional<OwnResult> own = ownResult(session, yourResult);
            answerWith(shown, yourResult,
                       own ? std::make_shared<const OwnResult>(std::move(*own)) : nullptr, language,
                       giveOnce);
        },
        [this, shown, yourResult, language, giveOnce] {
            answerWith(shown, yourResult, nullptr, language, giveOnce);
        });
}

void PageCache::answerWith(PageQuery shown, long long yourResult, Own own, PageLanguage language,
                           Send send) {
    const Clock::time_point now = Clock::now();
    std::shared_ptr<const Page> page = readsOf(shown).latest.load();
    // The common case takes no lock: a young page that is sent as it is.
    if (page && yourResult == 0 && now - page->readAt < pageLifetime &&
        sendable(*page, now, yourResult)) {
        send(pageReply(page.get(), shown, yourResult, own, language));
        return;
    }
    bool answerNow = false;
    bool startRead = false;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        page = reads.latest.load();
        // A read that has run past the deadline means a stuck database: no use in waiting.
        const bool stuck = reads.reading && now - reads.readStarted >= answerDeadline;
        // A stuck read with no page kept yet still answers now: the null page becomes a 503.
        answerNow = stuck || (page && sendable(*page, now, yourResult));
        // An old page sent at once is read again behind it, once.
        const bool old = answerNow && page && now - page->readAt >= pageLifetime;
        // With no commit since, a page 5 seconds old is sent at once and read again behind it,
        // while one 40 seconds old makes the request wait for the read. The flag is set under the
        // lock, so only one request starts a read of this page.
        startRead = !reads.reading && (!answerNow || old);
        if (startRead) {
            reads.reading = true;
            reads.readStarted = now;
        }
        if (!answerNow) {
            // The arrival is now, not when the own result was asked for, as readDone() compares it
            // with the start of the read. A reader with a result also stays in ownReads until
            // answered.
            reads.waiting.push_back({yourResult, own, language,
                                     std::make_unique<AnswerOnce<Reply>>(std::move(send), now)});
        }
    }
    if (answerNow) {
        send(pageReply(page.get(), shown, yourResult, own, language));
    }
    if (startRead) {
        read(shown);
    }
}

void PageCache::read(PageQuery shown) {
    readers.run(
        [this, shown](soci::session& session) {
            auto page = std::make_shared<Page>();
            // Time and commit count are taken before the queries: if the count is 7 here and a
            // commit makes it 8 during the read, the page keeps 7 and sendable() turns it down.
            page->readAt = Clock::now();
            page->commits = store.commits();
            // The database's time, by which the results were stamped.
            page->madeAt = store.now();
            page->results = topResultsSince(session, periodStart(shown.period, page->madeAt),
                                            shown.verifiedOnly, pageRows);
            page->newestId = newestResultId(session);
            for (const PageLanguage language : pageLanguages) {
                page->html[static_cast<std::size_t>(language)] =
                    std::make_shared<const std::string>(
                        renderScorePage(page->results, shown, {page->newestId, false}, page->madeAt,
                                        nullptr, language));
            }
            readDone(shown, std::move(page));
        },
        [this, shown] { readFailed(shown); });
}

void PageCache::readDone(PageQuery shown, std::shared_ptr<const Page> page) {
    std::vector<Waiting> ready;
    bool readAgain = false;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        reads.latest.store(page);
        // A read serves those who asked before it started; the others get the next one.
        ready = takeWaiting(reads.waiting, [&](const Waiting& waiting) {
            return waiting.answer->arrived() <= page->readAt;
        });
        readAgain = !reads.waiting.empty();
        // The flag stays set while requests remain, so no other thread starts a read in between,
        // and the new start time keeps the next read from counting as stuck.
        reads.reading = readAgain;
        reads.readStarted = Clock::now();
    }
    if (readAgain) {
        read(shown);
    }
    // These are answered without asking sendable(), so a steady run of commits cannot keep them
    // waiting.
    for (Waiting& waiting : ready) {
        waiting.answer->give(
            pageReply(page.get(), shown, waiting.yourResult, waiting.own, waiting.language));
    }
}

void PageCache::readFailed(PageQuery shown) {
    std::vector<Waiting> failed;
    std::shared_ptr<const Page> page;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        // Nothing is retried here: all who wait get the last page whatever its age, or a 503, and
        // the next request that needs a read can start one.
        reads.reading = false;
        failed.swap(reads.waiting);
        page = reads.latest.load();
    }
    for (Waiting& waiting : failed) {
        waiting.answer->give(
            pageReply(page.get(), shown, waiting.yourResult, waiting.own, waiting.language));
    }
}

void PageCache::expireOverdue(Clock::time_point now) {
    std::vector<OwnRead> overdueOwn;
    {
        const std::lock_guard guard(lock);
        // Entries already answered leave with the overdue ones, which keeps the list short; the
        // loop below then relies on AnswerOnce to pass on only the first reply.
        const auto due =
            std::stable_partition(ownReads.begin(), ownReads.end(), [now](const OwnRead& read) {
                return !read.answer->given() && !read.answer->overdue(now);
            });
        overdueOwn.assign(std::make_move_iterator(due), std::make_move_iterator(ownReads.end()));
        ownReads.erase(due, ownReads.end());
    }
    // Their own result could not be read in time: the page read last, with their row marked
    // when it is on it.
    for (const OwnRead& read : overdueOwn) {
        std::shared_ptr<const Page> page;
        {
            const std::lock_guard guard(lock);
            page = readsOf(read.shown).latest.load();
        }
        read.answer->give(
            pageReply(page.get(), read.shown, read.yourResult, nullptr, read.language));
    }
    for (const Period period : allPeriods) {
        for (const bool verifiedOnly : {false, true}) {
            const PageQuery shown{period, verifiedOnly};
            std::vector<Waiting> overdue;
            std::shared_ptr<const Page> page;
            {
                const std::lock_guard guard(lock);
                PageReads& reads = readsOf(shown);
                // Only the waiting requests are taken; the reading flag stays set, so a slow read
                // is not joined by a second one.
                overdue = takeWaiting(reads.waiting, [now](const Waiting& waiting) {
                    return waiting.answer->overdue(now);
                });
                page = reads.latest.load();
            }
            for (Waiting& waiting : overdue) {
                waiting.answer->give(pageReply(page.get(), shown, waiting.yourResult, waiting.own,
                                               waiting.language));
            }
        }
    }
}

} // namespace vintor::server
