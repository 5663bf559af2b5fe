#include "database_clock.h"

#include "database_connection.h"
#include "server_log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <soci/soci.h>

namespace vintor::server {

namespace {

constexpr std::int64_t microsPerSecond = 1'000'000;
/// Reads of the database's clock a measurement takes: the one answered soonest, whose round
/// trip leaves the least doubt about when the database read its clock, counts.
constexpr int readsPerMeasurement = 3;

/// A line for the log on an offset of `micros`.
std::string offsetLine(std::int64_t micros) {
    if (std::llabs(micros) < microsPerSecond) {
        return "vintor-scores: this machine's clock is within a second of the database's again";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  static_cast<double>(std::llabs(micros)) / microsPerSecond);
    return std::string("vintor-scores: this machine's clock is ") + seconds + " s " +
           (micros > 0 ? "behind" : "ahead of") +
           " the database's; tickets and results are timed by the database's";
}

/// A PostgreSQL database's clock, read on a connection of its own, opened afresh after a
/// failure.
class PostgresqlClock {
public:
    explicit PostgresqlClock(std::string database) : database(std::move(database)) {}

    UtcMicros read() {
        try {
            if (!connected) {
                connectDatabase(session, database);
                connected = true;
            }
            // clock_timestamp(), not now(): the time of this read, not of a transaction's start.
            long long micros = 0;
            session << "SELECT CAST(extract(epoch FROM clock_timestamp()) * 1000000 AS BIGINT)",
                soci::into(micros);
            return micros;
        } catch (const std::exception&) {
            connected = false;
            throw;
        }
    }

private:
    const std::string database;
    soci::session session;
    bool connected = false;
};

} // namespace

DatabaseClock::DatabaseClock(Reading reading) : reading(std::move(reading)) {
    if (!this->reading) {
        return;
    }
    measure();
    measurer = std::jthread([this](const std::stop_token& stop) { measureEveryMinute(stop); });
}

void DatabaseClock::measure() {
    std::int64_t fastestTrip = 0;
    std::int64_t measured = 0;
    for (int read = 0; read < readsPerMeasurement; ++read) {
        const UtcMicros sent = utcMicrosNow();
        const UtcMicros databaseTime = reading();
        const UtcMicros answered = utcMicrosNow();
        // The database read its clock about halfway through the round trip.
        if (read == 0 || answered - sent < fastestTrip) {
            fastestTrip = answered - sent;
            measured = databaseTime - (sent + fastestTrip / 2);
        }
    }
    offset.store(measured);
    const std::int64_t seconds = measured / microsPerSecond;
    if (seconds != loggedSeconds) {
        logLine(LogArea::storage, offsetLine(measured));
        loggedSeconds = seconds;
    }
}

void DatabaseClock::measureEveryMinute(const std::stop_token& stop) {
    std::unique_lock guard(waitLock);
    while (!stop.stop_requested()) {
        wait.wait_for(guard, stop, measuredEvery, [] { return false; });
        if (stop.stop_requested()) {
            return;
        }
        try {
            measure();
        } catch (const std::exception& error) {
            // The last offset stands until the clock can be read again.
            logRepeated(LogArea::storage, "clock",
                        "vintor-scores: could not read the database's clock: " + problemOf(error));
        }
    }
}

DatabaseClock::Reading databaseClockReading(const std::string& database) {
    if (!isPostgresql(database)) {
        return {};
    }
    auto clock = std::make_shared<PostgresqlClock>(database);
    return [clock] { return clock->read(); };
}

} // namespace vintor::server
