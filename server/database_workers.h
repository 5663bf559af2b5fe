#pragma once

#include "server_log.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <soci/soci.h>
#include <string>
#include <thread>
#include <vector>

namespace vintor::server {

/// A few threads with a database connection each, for the reads of pages and records and for the
/// verifiers, which read a result and then re-play its record, so that no thread that talks to
/// clients ever waits on the database. A job that fails is tried once more on a connection opened
/// afresh, with its settings.
class DatabaseWorkers {
public:
    /// Runs on one of the pool's threads with that thread's connection; may throw, and may run
    /// twice.
    using Job = std::function<void(soci::session&)>;
    /// Runs when the job threw on both tries, after the reasons went to the log.
    using Failed = std::function<void()>;

    /// Opens `threadCount` connections; throws soci::soci_error when the database cannot be
    /// reached. At most `mostQueued` jobs wait for a thread. The threads run at the system's
    /// `niceness` (0 to 19): above 0 they give the processor up to the rest of the server. Their
    /// troubles are logged in `area`.
    DatabaseWorkers(const std::string& database, LogArea area, int threadCount,
                    std::size_t mostQueued = std::numeric_limits<std::size_t>::max(),
                    int niceness = 0);
    /// Finishes the jobs queued so far, then stops the threads.
    ~DatabaseWorkers();
    DatabaseWorkers(const DatabaseWorkers&) = delete;
    DatabaseWorkers& operator=(const DatabaseWorkers&) = delete;

    /// Queues `job`; false, and nothing queued, when the queue is full.
    bool run(Job job, Failed failed);

private:
    struct Queued {
        Job job;
        Failed failed;
    };

    void serve(soci::session& session);

    const std::string database;
    const LogArea area;
    const std::size_t mostQueued;
    std::mutex lock;
    std::condition_variable queued;
    std::deque<Queued> jobs;
    bool stopping = false;
    std::vector<std::unique_ptr<soci::session>> sessions;
    std::vector<std::thread> threads;
};

} // namespace vintor::server
