#include "score_store.h"

#include "replays_table.h"
#include "result_cookie.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace vintor::server {

namespace {

/// A lot with less time than this left before its commit deadline is not tried any more.
constexpr std::chrono::milliseconds shortestCommit{50};

/// After a failure: a database that restarted or dropped the connection is found again for the
/// next lot; one that is still away fails that lot in turn.
void reconnectQuietly(soci::session& session, const std::string& database) {
    try {
        connectDatabase(session, database);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vintor-scores: database still unreachable: %s\n", error.what());
    }
}

} // namespace

bool ScoreStore::Pending::answer(WriteOutcome outcome) {
    if (answered.exchange(true)) {
        return false;
    }
    done(outcome);
    return true;
}

ScoreStore::ScoreStore(const std::string& database)
    : address(database), commitsGuarded(isPostgresql(database)) {
    connectDatabase(writerConnection, database);
    prepareResultsTable(writerConnection, database);
    writer = std::thread([this] { writeQueued(); });
}

ScoreStore::~ScoreStore() {
    {
        const std::lock_guard lock(queueLock);
        stopping = true;
    }
    queued.notify_all();
    writer.join();
}

void ScoreStore::submit(Submission submission, Committed done) {
    auto pending = std::make_shared<Pending>();
    pending->row = std::move(submission);
    pending->token = newResultToken();
    pending->createdAt = utcMicrosNow();
    pending->arrived = Clock::now();
    pending->done = std::move(done);
    enqueue(std::move(pending));
}

void ScoreStore::submitRecord(RecordVerdict verdict, Clock::time_point arrived, Committed done) {
    auto pending = std::make_shared<Pending>();
    pending->row = std::move(verdict);
    pending->createdAt = utcMicrosNow();
    pending->arrived = arrived;
    pending->done = std::move(done);
    enqueue(std::move(pending));
}

void ScoreStore::enqueue(std::shared_ptr<Pending> pending) {
    {
        const std::lock_guard lock(queueLock);
        if (queue.size() < mostQueued) {
            queue.push_back(pending);
            pending.reset();
        }
    }
    if (pending) {
        pending->answer({});
        return;
    }
    queued.notify_one();
}

void ScoreStore::expireOverdue(Clock::time_point now) {
    const auto overdue = [now](const std::shared_ptr<Pending>& pending) {
        return now - pending->arrived >= answerDeadline;
    };
    Batch expired;
    {
        const std::lock_guard lock(queueLock);
        std::ranges::copy_if(queue, std::back_inserter(expired), overdue);
        std::erase_if(queue, overdue);
        if (commitsGuarded) {
            std::ranges::copy_if(committing, std::back_inserter(expired), overdue);
        }
    }
    for (const std::shared_ptr<Pending>& pending : expired) {
        pending->answer({});
    }
}

void ScoreStore::writeQueued() {
    while (true) {
        Batch batch;
        {
            std::unique_lock lock(queueLock);
            queued.wait(lock, [this] { return stopping || !queue.empty(); });
            // On the way out, what is queued is still written and answered.
            if (queue.empty()) {
                return;
            }
            batch.swap(queue);
            committing = batch;
        }
        const Clock::time_point now = Clock::now();
        for (const std::shared_ptr<Pending>& pending : batch) {
            if (pending->arrived + commitDeadline - now < shortestCommit) {
                pending->answer({});
            }
        }
        std::erase_if(batch, [](const auto& pending) { return pending->answered.load(); });
        Clock::time_point commitBefore = Clock::time_point::max();
        for (const std::shared_ptr<Pending>& pending : batch) {
            commitBefore = std::min(commitBefore, pending->arrived + commitDeadline);
        }
        std::vector<WriteOutcome> outcomes;
        // A second try on a fresh connection rides out a database restart.
        for (int attempt = 0; attempt < 2 && outcomes.empty() && !batch.empty(); ++attempt) {
            try {
                outcomes = insert(batch, commitBefore);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "vintor-scores: could not store %zu results: %s\n",
                             batch.size(), error.what());
                reconnectQuietly(writerConnection, address);
            }
            if (Clock::now() + shortestCommit > commitBefore) {
                break;
            }
        }
        const bool stored = !outcomes.empty();
        // A new result, or a verified record, which puts "✓" on its row: whoever handed it in
        // looks at the table next and must see it there. Refused records change no page.
        const bool pagesChanged =
            std::ranges::any_of(batch, [](const std::shared_ptr<Pending>& pending) {
                const auto* verdict = std::get_if<RecordVerdict>(&pending->row);
                return verdict == nullptr || verdict->verified;
            });
        if (stored && pagesChanged) {
            committedBatches.fetch_add(1);
        }
        {
            const std::lock_guard lock(queueLock);
            committing.clear();
        }
        for (std::size_t index = 0; index < batch.size(); ++index) {
            const WriteOutcome outcome = stored ? outcomes[index] : WriteOutcome{};
            if (!batch[index]->answer(outcome) && outcome.stored) {
                // Only a database that stopped between its commit guard and its reply.
                std::fprintf(stderr,
                             "vintor-scores: result %lld was stored after its sender was told"
                             " it was not\n",
                             outcome.id);
            }
        }
    }
}

std::vector<WriteOutcome> ScoreStore::insert(const Batch& batch, Clock::time_point commitBefore) {
    soci::session& session = writerConnection;
    // Both taken before the database is asked anything: it may keep us waiting from here on.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(commitBefore - Clock::now());
    const std::string deadline = std::to_string(
        utcMicrosNow() + std::chrono::duration_cast<std::chrono::microseconds>(left).count());
    if (!commitsGuarded) {
        // SQLite waits for another writer's lock only as long as the lot may take.
        session << "PRAGMA busy_timeout=" + std::to_string(left.count());
    }
    soci::transaction transaction(session);
    if (commitsGuarded) {
        const std::string timeout = std::to_string(left.count());
        std::string deadlineSet;
        std::string timeoutSet;
        session << "SELECT set_config('vintor.commit_before', :deadline, true),"
                   " set_config('statement_timeout', :timeout, true)",
            soci::use(deadline), soci::use(timeout), soci::into(deadlineSet),
            soci::into(timeoutSet);
    }
    // Bound once, prepared when the lot first needs them.
    std::string name;
    int score = 0;
    int level = 0;
    long long createdAt = 0;
    std::string token;
    long long id = 0;
    long long resultId = 0;
    std::string verdict;
    std::string reason;
    std::string record;
    std::optional<soci::statement> resultInsert;
    std::optional<soci::statement> recordInsert;
    std::optional<soci::statement> verifiedMark;
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(batch.size());
    for (const std::shared_ptr<Pending>& pending : batch) {
        createdAt = pending->createdAt;
        if (const auto* submission = std::get_if<Submission>(&pending->row)) {
            if (!resultInsert) {
                resultInsert.emplace((
                    session.prepare << "INSERT INTO results (name, score, level, created_at, token)"
                                       " VALUES (:name, :score, :level, :created_at, :token)"
                                       " RETURNING id",
                    soci::use(name), soci::use(score), soci::use(level), soci::use(createdAt),
                    soci::use(token), soci::into(id)));
            }
            name = submission->name;
            score = submission->score;
            level = submission->level;
            token = pending->token;
            resultInsert->execute(true);
            // Stepped to its end: SQLite commits no transaction with a write still under way.
            resultInsert->fetch();
            outcomes.push_back({true, id, pending->token, false});
            continue;
        }
        const auto& recordVerdict = std::get<RecordVerdict>(pending->row);
        if (!recordInsert) {
            // A verdict's time is when it came to be stored.
            recordInsert.emplace((session.prepare << insertReplaySql(session), soci::use(resultId),
                                  soci::use(verdict), soci::use(reason), soci::use(createdAt),
                                  soci::use(record), soci::into(id)));
        }
        resultId = recordVerdict.resultId;
        verdict = recordVerdict.verified ? "verified" : "refused";
        reason = recordVerdict.reason;
        record = recordParameter(session, recordVerdict.record);
        const bool inserted = recordInsert->execute(true);
        recordInsert->fetch();
        if (inserted && recordVerdict.verified) {
            // The result itself says so too, for the page's index of verified results.
            if (!verifiedMark) {
                verifiedMark.emplace(
                    (session.prepare << "UPDATE results SET verified = 1 WHERE id = :id",
                     soci::use(resultId)));
            }
            verifiedMark->execute(true);
        }
        outcomes.push_back({inserted, recordVerdict.resultId, {}, !inserted});
    }
    transaction.commit();
    return outcomes;
}

} // namespace vintor::server
