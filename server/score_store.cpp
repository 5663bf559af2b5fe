#include "score_store.h"

#include "database_connection.h"
#include "database_schema.h"
#include "result_cookie.h"
#include "server_log.h"
#include "server_options.h"
#include "ticket_key.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>

namespace vintor::server {

namespace {

/// A lot with less time than this left before its commit deadline is not tried any more.
constexpr std::chrono::milliseconds shortestCommit{50};

/// Says in the log when the SQLite `file` is open to other users: it holds the results' tokens,
/// with which anyone who reads them hands in records for results not theirs. A file this server
/// made is not; one made by an older server or by hand may be.
void warnWhenOpenToOthers(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return;
    }
    logLine(LogArea::storage, "vintor-scores: the database " + file +
                                  " is open to other users, and with it the results' tokens:"
                                  " chmod 600 it and its -wal and -shm files");
}

} // namespace

ScoreStore::Pending::Pending(Row row, std::string token, UtcMicros createdAt,
                             Clock::time_point arrived, Committed done)
    : row(std::move(row)), token(std::move(token)), createdAt(createdAt),
      answer(std::move(done), arrived) {}

ScoreStore::ScoreStore(const std::string& database, StoreSetup setup)
    : address(database), commitsGuarded(isPostgresql(database)), clock(std::move(setup.clock)),
      databaseClock(setup.databaseClock ? std::move(setup.databaseClock)
                                        : databaseClockReading(database)) {
    connectDatabase(writerConnection, database);
    if (!commitsGuarded) {
        warnWhenOpenToOthers(database);
    }
    // Before the tickets' key is settled: a database that cannot be written says so first.
    try {
        prepareResultsAndReplaysTables(writerConnection, database);
        soci::transaction transaction(writerConnection);
        recordWriteCheck(writerConnection, now());
        transaction.commit();
    } catch (const soci::soci_error& error) {
        throw std::runtime_error("the database cannot be written: " + problemOf(error));
    }
    noteWrite(true, {});
    secret =
        loadTicketKey(writerConnection, setup.ticketKeyFile.empty() ? defaultTicketKeyFile(database)
                                                                    : setup.ticketKeyFile);
    resultInsert.emplace(writerConnection);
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
    enqueue(std::make_shared<Pending>(std::move(submission), newResultToken(), now(), Clock::now(),
                                      std::move(done)));
}

void ScoreStore::submitRecord(RecordVerdict verdict, Clock::time_point arrived, Committed done) {
    enqueue(std::make_shared<Pending>(std::move(verdict), std::string(), now(), arrived,
                                      std::move(done)));
}

void ScoreStore::probeWrite(Committed done) {
    enqueue(std::make_shared<Pending>(WriteProbe{}, std::string(), now(), Clock::now(),
                                      std::move(done)));
}

ScoreStore::WriteHealth ScoreStore::writeHealth() const {
    const std::lock_guard lock(healthLock);
    return health;
}

void ScoreStore::noteWrite(bool written, std::string problem) {
    const std::lock_guard lock(healthLock);
    health = {written, std::move(problem), Clock::now()};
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
        pending->answer.give({});
        return;
    }
    queued.notify_one();
}

void ScoreStore::expireOverdue(Clock::time_point now) {
    const auto overdue = [now](const std::shared_ptr<Pending>& pending) {
        return pending->answer.overdue(now);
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
    if (!expired.empty()) {
        noteWrite(false,
                  "no write finished within " + std::to_string(commitDeadline.count()) + " ms");
    }
    for (const std::shared_ptr<Pending>& pending : expired) {
        pending->answer.give({});
    }
}

void ScoreStore::writeQueued() {
    for (Batch batch = takeQueued(); !batch.empty(); batch = takeQueued()) {
        dropLate(batch, Clock::now());
        const std::vector<WriteOutcome> outcomes = store(batch);
        if (!batch.empty()) {
            noteWrite(!outcomes.empty(), outcomes.empty() ? lastFailure : std::string());
        }
        {
            const std::lock_guard lock(queueLock);
            committing.clear();
        }
        answerLot(batch, outcomes);
    }
}

ScoreStore::Batch ScoreStore::takeQueued() {
    std::unique_lock lock(queueLock);
    queued.wait(lock, [this] { return stopping || !queue.empty(); });
    // On the way out, what is queued is still written and answered.
    Batch batch;
    batch.swap(queue);
    committing = batch;
    return batch;
}

void ScoreStore::dropLate(Batch& batch, Clock::time_point now) {
    for (const std::shared_ptr<Pending>& pending : batch) {
        if (pending->answer.arrived() + commitDeadline - now < shortestCommit) {
            pending->answer.give({});
        }
    }
    std::erase_if(batch, [](const auto& pending) { return pending->answer.given(); });
}

void ScoreStore::reconnectWriter() {
    // The statements go before the connection they were made on.
    resultInsert.reset();
    // A database that restarted or dropped the connection is found again for the next lot; one
    // that is still away fails that lot in turn.
    try {
        connectDatabase(writerConnection, address);
    } catch (const std::exception& error) {
        logRepeated(LogArea::storage, "unreachable",
                    "vintor-scores: database still unreachable: " + problemOf(error));
    }
    resultInsert.emplace(writerConnection);
}

std::vector<WriteOutcome> ScoreStore::store(const Batch& batch) {
    Clock::time_point commitBefore = Clock::time_point::max();
    for (const std::shared_ptr<Pending>& pending : batch) {
        commitBefore = std::min(commitBefore, pending->answer.arrived() + commitDeadline);
    }
    std::vector<WriteOutcome> outcomes;
    // A second try on a fresh connection rides out a database restart.
    for (int attempt = 0; attempt < 2 && outcomes.empty() && !batch.empty(); ++attempt) {
        try {
            outcomes = insert(batch, commitBefore);
        } catch (const std::exception& error) {
            lastFailure = problemOf(error);
            logRepeated(LogArea::storage, "store",
                        "vintor-scores: could not store " + std::to_string(batch.size()) +
                            " results: " + lastFailure);
            reconnectWriter();
        }
        if (Clock::now() + shortestCommit > commitBefore) {
            break;
        }
    }
    return outcomes;
}

void ScoreStore::answerLot(const Batch& batch, const std::vector<WriteOutcome>& outcomes) {
    const bool stored = !outcomes.empty();
    // A new result, or a verified record, which puts "✓" on its row: whoever handed it in
    // looks at the table next and must see it there. Refused records change no page.
    const bool pagesChanged =
        std::ranges::any_of(batch, [](const std::shared_ptr<Pending>& pending) {
            const auto* verdict = std::get_if<RecordVerdict>(&pending->row);
            return std::holds_alternative<Submission>(pending->row) ||
                   (verdict != nullptr && verdict->verified());
        });
    if (stored && pagesChanged) {
        committedBatches.fetch_add(1);
    }
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const WriteOutcome outcome = stored ? outcomes[index] : WriteOutcome{};
        const bool probe = std::holds_alternative<WriteProbe>(batch[index]->row);
        if (!batch[index]->answer.give(outcome) && outcome.stored && !probe) {
            // Only a database that stopped between its commit guard and its reply.
            logLine(LogArea::storage, "vintor-scores: result " + std::to_string(outcome.id) +
                                          " was stored after its sender was told it was not");
        }
    }
}

std::vector<WriteOutcome> ScoreStore::insert(const Batch& batch, Clock::time_point commitBefore) {
    // Both taken before the database is asked anything: it may keep us waiting from here on.
    // The deadline is read against the database's clock as it commits.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(commitBefore - Clock::now());
    const UtcMicros deadline = utcMicrosNow() + databaseClock.offsetMicros() +
                               std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    if (!commitsGuarded) {
        // SQLite waits for another writer's lock only as long as the lot may take.
        writerConnection << "PRAGMA busy_timeout=" + std::to_string(left.count());
    }
    soci::transaction transaction(writerConnection);
    if (commitsGuarded) {
        setCommitDeadline(writerConnection, deadline, left);
    }
    // Made for each lot: a query of its own could hold the database's state of one lot into
    // the next, and no log could start over while it does.
    VerdictInsert verdicts(writerConnection);
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(batch.size());
    for (const std::shared_ptr<Pending>& pending : batch) {
        outcomes.push_back(insertRow(*pending, verdicts));
    }
    transaction.commit();
    return outcomes;
}

WriteOutcome ScoreStore::insertRow(const Pending& pending, VerdictInsert& verdicts) {
    if (const auto* submission = std::get_if<Submission>(&pending.row)) {
        return {true, resultInsert->insert(*submission, pending.createdAt, pending.token),
                pending.token, false};
    }
    if (std::holds_alternative<WriteProbe>(pending.row)) {
        recordWriteCheck(writerConnection, pending.createdAt);
        return {true, 0, {}, false};
    }
    const auto& verdict = std::get<RecordVerdict>(pending.row);
    // A verdict's time is when it came to be stored.
    const bool inserted = verdicts.insert(verdict, pending.createdAt);
    return {inserted, verdict.resultId, {}, !inserted};
}

} // namespace vintor::server
