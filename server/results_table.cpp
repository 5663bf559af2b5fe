#include "results_table.h"

#include <chrono>

namespace vintor::server {

namespace {

constexpr UtcMicros microsPerDay = 24LL * 60 * 60 * 1000 * 1000;
constexpr int daysPerWeek = 7;

/// Ranges of the period pages of at most this many results are sorted by score in full;
/// longer ones are walked in score order and filtered by time, which then finds a hundred
/// results of the period quickly.
constexpr int rowsSortedByScore = 10'000;

} // namespace

UtcMicros utcMicrosNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

UtcMicros periodStart(Period period, UtcMicros now) {
    switch (period) {
    case Period::day:
        return now - microsPerDay;
    case Period::week:
        return now - daysPerWeek * microsPerDay;
    case Period::all:
        break;
    }
    return 0;
}

std::vector<StoredResult> topResultsSince(soci::session& session, UtcMicros since,
                                          bool verifiedOnly, int limit) {
    const long long sinceMicros = since;
    int recentRows = rowsSortedByScore;
    if (since > 0) {
        session << "SELECT COUNT(*) FROM (SELECT 1 FROM results WHERE created_at >= :since"
                   " LIMIT :rows) AS recent",
            soci::into(recentRows), soci::use(sinceMicros), soci::use(rowsSortedByScore);
    }
    // Few recent results: the index on time finds them and they are sorted, a unary plus
    // keeping the indexes in score order out of the planner's reach. Many: the index in score
    // order, of all results or of the verified ones, is walked, its time column checked on the
    // way, and a hundred of the period come up soon.
    const std::string query = std::string("SELECT id, name, score, level, created_at, verified"
                                          " FROM results WHERE created_at >= :since") +
                              (verifiedOnly ? " AND verified = 1" : "") + " ORDER BY " +
                              (recentRows < rowsSortedByScore ? "+score" : "score") +
                              " DESC, created_at, id LIMIT :limit";
    // Bulk fetch: the columns' lengths say how many rows at most.
    const auto rows = static_cast<std::size_t>(limit);
    std::vector<long long> ids(rows);
    std::vector<std::string> names(rows);
    std::vector<int> scores(rows);
    std::vector<int> levels(rows);
    std::vector<long long> times(rows);
    std::vector<int> verifiedFlags(rows);
    session << query, soci::into(ids), soci::into(names), soci::into(scores), soci::into(levels),
        soci::into(times), soci::into(verifiedFlags), soci::use(sinceMicros), soci::use(limit);
    std::vector<StoredResult> results;
    results.reserve(ids.size());
    for (std::size_t row = 0; row < ids.size(); ++row) {
        results.push_back({ids[row], std::move(names[row]), scores[row], levels[row], times[row],
                           verifiedFlags[row] != 0});
    }
    return results;
}

long long newestResultId(soci::session& session) {
    long long id = 0;
    soci::indicator present = soci::i_null;
    session << "SELECT MAX(id) FROM results", soci::into(id, present);
    return present == soci::i_ok ? id : 0;
}

long long countResults(soci::session& session) {
    long long rows = 0;
    session << "SELECT COUNT(*) FROM results", soci::into(rows);
    return rows;
}

long long ResultInsert::insert(const Submission& submission, UtcMicros createdAt,
                               const std::string& token) {
    if (!statement) {
        statement.emplace((session.prepare
                               << "INSERT INTO results (name, score, level, created_at, token)"
                                  " VALUES (:name, :score, :level, :created_at, :token)"
                                  " RETURNING id",
                           soci::use(row.name), soci::use(row.score), soci::use(row.level),
                           soci::use(createdAtBound), soci::use(tokenBound), soci::into(id)));
    }
    row = submission;
    createdAtBound = createdAt;
    tokenBound = token;
    statement->execute(true);
    // Stepped to its end: SQLite commits no transaction with a write still under way.
    statement->fetch();
    if (!row.ticketId.empty()) {
        claimTicket();
    }
    return id;
}

void ResultInsert::claimTicket() {
    if (!ticketClaim) {
        // The key decides between two servers that store results of one ticket at once: the
        // second waits for the first's commit and then inserts nothing.
        ticketClaim.emplace((session.prepare << "INSERT INTO ticket_uses (ticket_id, result_id)"
                                                " VALUES (:ticket, :result)"
                                                " ON CONFLICT (ticket_id) DO NOTHING",
                             soci::use(row.ticketId), soci::use(id)));
    }
    ticketClaim->execute(true);
}

} // namespace vintor::server
