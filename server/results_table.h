#pragma once

#include "submission.h"

#include <chrono>
#include <cstdint>
#include <soci/soci.h>
#include <string>
#include <vector>

namespace vintor::server {

/// Microseconds since 1970-01-01 00:00 UTC: how results carry their time of arrival.
using UtcMicros = std::int64_t;

UtcMicros utcMicrosNow();

/// How long a lock or a statement may hold up the database work of one request, as every
/// connection is told when it is opened: a request must be answered well within 3 s.
constexpr std::chrono::milliseconds databaseWaitLimit{2000};

bool isPostgresql(const std::string& database);

/// Opens `session` on a SQLite file or a "postgresql://" address, with the settings every
/// connection of the server needs: for SQLite the write-ahead log, full syncs and a busy wait;
/// for PostgreSQL a connect timeout, TCP keepalives and a statement timeout. Closes it first
/// when it is open, so that a reconnect gets the same settings.
void connectDatabase(soci::session& session, const std::string& database);

/// Makes the results table, the replays table beside it (a game's record and its verdict for a
/// result), their indexes and their commit guards where they are missing, so that an existing
/// database gets what a newer server needs on its first start.
void prepareResultsTable(soci::session& session, const std::string& database);

/// A stored result as the page shows it.
struct StoredResult {
    long long id = 0;
    std::string name;
    int score = 0;
    int level = 0;
    UtcMicros createdAt = 0;
    /// Its record re-played to exactly this result (the replays table holds the verdict; the
    /// result carries it too, for the page's index).
    bool verified = false;
};

/// The stretches of time the page can show.
enum class Period { day, week, all };

/// The first moment of `period` when it ends at `now`; 0 for all time.
UtcMicros periodStart(Period period, UtcMicros now);

/// The best `limit` results since `since`, or only the verified ones among them: higher score
/// first, then the earliest.
std::vector<StoredResult> topResultsSince(soci::session& session, UtcMicros since,
                                          bool verifiedOnly, int limit);

/// The id of the result that arrived last; 0 when there is none.
long long newestResultId(soci::session& session);

long long countResults(soci::session& session);

} // namespace vintor::server
