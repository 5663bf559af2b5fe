#pragma once

#include "submission.h"

#include <cstdint>
#include <optional>
#include <soci/soci.h>
#include <string>
#include <vector>

namespace vintor::server {

/// Microseconds since 1970-01-01 00:00 UTC: how results carry their time of arrival.
using UtcMicros = std::int64_t;

UtcMicros utcMicrosNow();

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

/// Stores new results within the transaction under way, through statements prepared when the
/// first comes. A result sent with a ticket claims it: the first result stored with a ticket is
/// the only one whose record it can prove, and a later one is stored all the same, unclaimed.
class ResultInsert {
public:
    explicit ResultInsert(soci::session& session) : session(session) {}

    /// Stores `submission`, arrived at `createdAt`, with its `token`, and claims its ticket;
    /// its id.
    long long insert(const Submission& submission, UtcMicros createdAt, const std::string& token);

private:
    void claimTicket();

    soci::session& session;
    // Bound once to the statements.
    Submission row;
    long long createdAtBound = 0;
    std::string tokenBound;
    long long id = 0;
    std::optional<soci::statement> statement;
    std::optional<soci::statement> ticketClaim;
};

} // namespace vintor::server
