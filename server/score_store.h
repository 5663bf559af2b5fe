#pragma once

#include "submission.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <soci/soci.h>
#include <string>
#include <thread>
#include <vector>

namespace vintor::server {

/// Microseconds since 1970-01-01 00:00 UTC: how results carry their time of arrival.
using UtcMicros = std::int64_t;

UtcMicros utcMicrosNow();

/// Opens `session` on a SQLite file or a "postgresql://" address, with the settings every
/// connection of the server needs.
void connectDatabase(soci::session& session, const std::string& database);

/// A stored result as the page shows it.
struct StoredResult {
    long long id = 0;
    std::string name;
    int score = 0;
    int level = 0;
    UtcMicros createdAt = 0;
};

/// The stretches of time the page can show.
enum class Period { day, week, all };

/// The first moment of `period` when it ends at `now`; 0 for all time.
UtcMicros periodStart(Period period, UtcMicros now);

/// The table of results in SQLite (a file path) or PostgreSQL (a "postgresql://" address),
/// through one SOCI code path. Submissions are written by one writer thread that commits
/// everything queued meanwhile in one transaction, so every reply waits for one durable commit
/// and many replies share it.
class ScoreStore {
public:
    /// True once the result is committed, false when the commit failed.
    using Committed = std::function<void(bool stored)>;

    /// Opens the database and makes the table when it is missing; throws soci::soci_error.
    explicit ScoreStore(const std::string& database);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    /// Queues a result; `done` runs on the writer thread after its commit.
    void submit(Submission submission, Committed done);

    /// The best `limit` results since `since`: higher score first, then the earliest.
    std::vector<StoredResult> top(UtcMicros since, int limit);
    /// The id of the result that arrived last; 0 when there is none.
    long long newestId();
    long long count();

    /// Rises with every commit, so that a page rendered before it can tell it is stale.
    std::uint64_t commits() const { return committedBatches.load(); }

private:
    struct Pending {
        Submission submission;
        UtcMicros createdAt = 0;
        Committed done;
    };

    /// The writer thread: waits for submissions and commits each lot of them at once.
    void writeQueued();
    /// Runs `query` on the readers' connection, and once more on a new one if it fails.
    template <class Query> void read(const Query& query);

    /// Readers share one connection, one query at a time.
    std::mutex readLock;
    soci::session reader;
    soci::session writerConnection;

    std::mutex queueLock;
    std::condition_variable queued;
    std::vector<Pending> queue;
    bool stopping = false;
    std::atomic<std::uint64_t> committedBatches{0};
    std::thread writer;
};

} // namespace vintor::server
