#pragma once

#include "results_table.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace vintor::server {

/// How far the database's clock is ahead of this machine's. Every server on one database issues
/// its tickets and stamps its results by the database's clock, so that a ticket from one server
/// and a result stored by another are timed alike however far their machines' clocks drift.
class DatabaseClock {
public:
    /// The database's time now, in microseconds since 1970; throws when it cannot be read.
    using Reading = std::function<UtcMicros()>;

    /// How often the offset is measured again: clocks drift, and are set, while a server runs.
    static constexpr std::chrono::minutes measuredEvery{1};

    /// Measures the offset through `reading` before it returns (throws when the database's clock
    /// cannot be read), then every minute on a thread of its own. Without a reading the
    /// database's clock is this machine's (SQLite), and the offset stays 0.
    explicit DatabaseClock(Reading reading);
    DatabaseClock(const DatabaseClock&) = delete;
    DatabaseClock& operator=(const DatabaseClock&) = delete;

    std::int64_t offsetMicros() const { return offset.load(); }

private:
    /// Reads the database's clock and sets the offset; says so in the log when it changed by
    /// a whole second.
    void measure();
    void measureEveryMinute(const std::stop_token& stop);

    const Reading reading;
    std::atomic<std::int64_t> offset{0};
    /// The whole seconds of the offset the log was last told of.
    std::int64_t loggedSeconds = 0;
    std::mutex waitLock;
    std::condition_variable_any wait;
    /// Last, so that it stops before what it uses goes.
    std::jthread measurer;
};

/// How the server reads `database`'s clock: for PostgreSQL on a connection of its own, empty for
/// SQLite, whose clock is this machine's.
DatabaseClock::Reading databaseClockReading(const std::string& database);

} // namespace vintor::server
