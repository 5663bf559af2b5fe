#pragma once

#include "answer_once.h"
#include "database_clock.h"
#include "game_tickets.h"
#include "replays_table.h"
#include "reply.h"
#include "results_table.h"
#include "submission.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <soci/soci.h>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vintor::server {

/// What became of a submission: stored under `id` with its `token`, or not stored at all. A
/// record is stored under its result's id, or is a `duplicate` when that result has one already.
struct WriteOutcome {
    bool stored = false;
    long long id = 0;
    std::string token;
    bool duplicate = false;
};

/// The server's time, in microseconds since 1970: the system's, or a test's.
using UtcClock = std::function<UtcMicros()>;

/// What a store needs besides its database.
struct StoreSetup {
    /// The file of the tickets' key (see ticket_key.h); empty for the one beside the database.
    std::string ticketKeyFile{};
    /// This machine's time: the system's, or a test's.
    UtcClock clock = utcMicrosNow;
    /// How the database's clock is read; empty for the database's own way.
    DatabaseClock::Reading databaseClock{};
};

/// Writes submissions into the table of results, and the records handed in for them into the
/// table of replays, in SQLite (a file path) or PostgreSQL (a
/// "postgresql://" address), through one SOCI code path. One writer thread commits everything
/// queued meanwhile in one transaction, so every reply waits for one durable commit and many
/// replies share it. Every submission is answered once, by its commit or, when the database
/// cannot take it in time, as not stored, and then it is never stored.
class ScoreStore {
public:
    using Clock = std::chrono::steady_clock;
    using Committed = std::function<void(WriteOutcome)>;

    /// A submission's commit must be made within this of its arrival, or it is rolled back:
    /// the rest of the answer's deadline is room for the answer and for the clocks of two
    /// machines.
    static constexpr std::chrono::milliseconds commitDeadline{1700};
    /// Submissions waiting past this many are refused at once: the database is not keeping up.
    static constexpr std::size_t mostQueued = 10'000;

    /// Whether the database took the last write asked of it, and since when that is known.
    struct WriteHealth {
        bool writable = false;
        /// Why not, when not: the database's own words.
        std::string problem;
        Clock::time_point known;
    };

    /// Opens the database, prepares its tables, reads the tickets' key from its file (making it
    /// when it is missing), measures the database's clock and proves that the database takes
    /// writes; throws soci::soci_error, or std::runtime_error when the database can be read but
    /// not written or the key cannot be had. Results are stamped with the time the setup's clock
    /// tells, set by the database's.
    explicit ScoreStore(const std::string& database, StoreSetup setup = {});
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    const std::string& database() const { return address; }
    /// The key every server on this database signs its game tickets with.
    const TicketSecret& ticketSecret() const { return secret; }
    /// The time results are stamped and tickets issued with now: the database's.
    UtcMicros now() const { return clock() + databaseClock.offsetMicros(); }

    /// Queues a result; `done` runs once, on the writer thread after its commit, or on the
    /// thread of submit() or expireOverdue() when it is refused. The result gets a fresh token.
    void submit(Submission submission, Committed done);

    /// Queues a record's verdict, under the deadline of its request, which arrived at
    /// `arrived`; `done` runs once as for submit().
    void submitRecord(RecordVerdict verdict, Clock::time_point arrived, Committed done);

    /// Queues a write that changes nothing, committed with the next lot, to learn whether the
    /// database takes writes now; `done` runs once as for submit(), after writeHealth() says what
    /// became of it.
    void probeWrite(Committed done);

    WriteHealth writeHealth() const;

    /// Answers as not stored the submissions past their deadline that can no longer be stored:
    /// those still queued, and on PostgreSQL those whose commit is under way, which its guard
    /// rolls back.
    void expireOverdue(Clock::time_point now);

    /// Rises with every commit of results, so that a page read before it can tell it is stale.
    /// Refused records alone leave it: they change no page. A verified one raises it, so that the
    /// table its sender reloads shows the "✓"; each needs a stored result, which the rate limit
    /// bounds.
    std::uint64_t commits() const { return committedBatches.load(); }

private:
    /// One submission or record on its way to the database.
    /// The row of a write probe: nothing to store.
    struct WriteProbe {};
    struct Pending {
        using Row = std::variant<Submission, RecordVerdict, WriteProbe>;

        Pending(Row row, std::string token, UtcMicros createdAt, Clock::time_point arrived,
                Committed done);

        Row row;
        /// Empty for a record.
        std::string token;
        UtcMicros createdAt = 0;
        AnswerOnce<WriteOutcome> answer;
    };
    using Batch = std::vector<std::shared_ptr<Pending>>;

    /// Queues `pending` unless the queue is full, and then answers it as not stored.
    void enqueue(std::shared_ptr<Pending> pending);
    /// The writer thread: waits for submissions and commits each lot of them at once.
    void writeQueued();
    /// Answers as not stored what cannot be committed in time any more, and drops all that is
    /// answered from `batch`.
    static void dropLate(Batch& batch, Clock::time_point now);
    /// Waits for submissions and takes all that are queued; empty when the store stops.
    Batch takeQueued();
    /// Writes `batch` with one retry; its outcomes in its order, or none when it was not stored.
    std::vector<WriteOutcome> store(const Batch& batch);
    /// Stores `batch`, which must be committed by `commitBefore`; the outcomes in its order.
    std::vector<WriteOutcome> insert(const Batch& batch, Clock::time_point commitBefore);
    WriteOutcome insertRow(const Pending& pending, VerdictInsert& verdicts);
    /// Opens the writer's connection again after a failure, with its statements.
    void reconnectWriter();
    void noteWrite(bool written, std::string problem);
    /// Answers the lot written, and counts it when it changed a page.
    void answerLot(const Batch& batch, const std::vector<WriteOutcome>& outcomes);

    const std::string address;
    const bool commitsGuarded;
    const UtcClock clock;
    const DatabaseClock databaseClock;
    soci::session writerConnection;
    /// Prepared once for all lots, on the writer's connection.
    std::optional<ResultInsert> resultInsert;
    TicketSecret secret{};

    std::mutex queueLock;
    std::condition_variable queued;
    Batch queue;
    /// The lot whose commit is under way.
    Batch committing;
    bool stopping = false;
    std::atomic<std::uint64_t> committedBatches{0};
    mutable std::mutex healthLock;
    WriteHealth health;
    /// Why the writer's last lot failed; the writer's alone.
    std::string lastFailure;
    std::thread writer;
};

} // namespace vintor::server
