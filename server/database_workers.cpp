/*
 * Runs queued database jobs on a fixed set of threads, each bound to one connection for its whole
 * life. Callers put a job in the shared queue under the lock, and whichever thread wakes takes the
 * oldest and runs it with the lock released. Failure callbacks run on that same thread.
 * Destruction sets the stop flag, wakes the threads and waits until they have emptied the queue.
 */
#include "database_workers.h"

#include "database_connection.h"

#include <cerrno>
#include <exception>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace vintor::server {

DatabaseWorkers::DatabaseWorkers(const std::string& database, LogArea area, int threadCount,
                                 std::size_t mostQueued, int niceness)
    : database(database), area(area), mostQueued(mostQueued) {
    for (int index = 0; index < threadCount; ++index) {
        sessions.push_back(std::make_unique<soci::session>());
        connectDatabase(*sessions.back(), database);
    }
    // Threads start only once all connections are open, so a connection that throws above leaves
    // no running thread behind.
    for (const std::unique_ptr<soci::session>& session : sessions) {
        threads.emplace_back([this, connection = session.get(), niceness] {
            // On Linux a thread's nice value is its own.
            if (niceness > 0 &&
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness) != 0) {
                logLine(this->area,
                        "vintor-scores: setpriority: " + std::generic_category().message(errno));
            }
            serve(*connection);
        });
    }
}

DatabaseWorkers::~DatabaseWorkers() {
    {
        const std::lock_guard guard(lock);
        stopping = true;
    }
    queued.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

bool DatabaseWorkers::run(Job job, Failed failed) {
    {
        const std::lock_guard guard(lock);
        // Only waiting jobs count: one that a thread has taken has already left the queue.
        if (jobs.size() >= mostQueued) {
            return false;
        }
        jobs.push_back({std::move(job), std::move(failed)});
    }
    queued.notify_one();
    return true;
}

void DatabaseWorkers::serve(soci::session& session) {
    // Outlives a single job: if reconnecting fails on the second try too, the next job begins by
    // reconnecting.
    bool broken = false;
    while (true) {
        Queued next;
        {
            std::unique_lock guard(lock);
            queued.wait(guard, [this] { return stopping || !jobs.empty(); });
            // The wait ends with an empty queue only when stopping, so jobs still queued run
            // first.
            if (jobs.empty()) {
                return;
            }
            next = std::move(jobs.front());
            jobs.pop_front();
        }
        // A second try on a fresh connection rides out a database restart.
        bool done = false;
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            try {
                if (broken) {
                    connectDatabase(session, database);
                    broken = false;
                }
                next.job(session);
                done = true;
            } catch (const std::exception& error) {
                logRepeated(area, "read",
                            "vintor-scores: could not read the table: " + problemOf(error));
                broken = true;
            }
        }
        if (!done) {
            next.failed();
        }
    }
}

} // namespace vintor::server
