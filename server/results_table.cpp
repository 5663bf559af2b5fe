#include "results_table.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <stdexcept>
#include <string_view>

namespace vintor::server {

namespace {

constexpr std::string_view postgresqlScheme = "postgresql://";
constexpr UtcMicros microsPerDay = 24LL * 60 * 60 * 1000 * 1000;
constexpr int daysPerWeek = 7;

/// What every PostgreSQL connection carries unless its address says otherwise: a database that
/// does not answer the handshake, or a network that drops everything, is noticed within
/// seconds instead of the system's two hours.
constexpr std::string_view postgresqlDefaults[][2] = {
    {"connect_timeout", "5"},     {"keepalives", "1"},       {"keepalives_idle", "5"},
    {"keepalives_interval", "2"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "9000"},
};

/// Ranges of the period pages of at most this many results are sorted by score in full;
/// longer ones are walked in score order and filtered by time, which then finds a hundred
/// results of the period quickly.
constexpr int rowsSortedByScore = 10'000;

/// Adds `value` to libpq's keyword=value string, quoted so that no value can add a keyword.
void appendKeyword(std::string& keywords, std::string_view keyword, std::string_view value) {
    keywords += keyword;
    keywords += "='";
    for (const char c : value) {
        if (c == '\\' || c == '\'') {
            keywords += '\\';
        }
        keywords += c;
    }
    keywords += "' ";
}

/// libpq's keyword=value form of a "postgresql://" address, which SOCI passes on untouched
/// (the address form it would take apart as a connection string of its own), with the
/// server's timeouts added.
std::string postgresqlKeywords(const std::string& address) {
    char* problem = nullptr;
    PQconninfoOption* const options = PQconninfoParse(address.c_str(), &problem);
    if (options == nullptr) {
        std::string reason = problem != nullptr ? problem : "out of memory";
        PQfreemem(problem);
        throw std::invalid_argument("bad PostgreSQL address: " + reason);
    }
    std::string keywords;
    std::string serverOptions;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string_view keyword = option->keyword;
        if (keyword == "options") {
            serverOptions = option->val != nullptr ? option->val : "";
            continue;
        }
        const std::string_view* fallback = nullptr;
        for (const auto& setting : postgresqlDefaults) {
            fallback = setting[0] == keyword ? &setting[1] : fallback;
        }
        if (option->val != nullptr) {
            appendKeyword(keywords, keyword, option->val);
        } else if (fallback != nullptr) {
            appendKeyword(keywords, keyword, *fallback);
        }
    }
    PQconninfoFree(options);
    serverOptions += " -c statement_timeout=" + std::to_string(databaseWaitLimit.count());
    appendKeyword(keywords, "options", serverOptions);
    return keywords;
}

/// A deferred check on every row that runs as the commit is made: a transaction whose commit
/// comes later than the writer promised (it set "vintor.commit_before", in microseconds since
/// 1970) is rolled back. A database that was stopped while a lot was on its way thus never
/// stores results whose senders have already been told they were not stored.
constexpr std::string_view commitGuardCheck = R"(
CREATE OR REPLACE FUNCTION results_commit_in_time() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    deadline bigint := CAST(NULLIF(current_setting('vintor.commit_before', true), '') AS bigint);
BEGIN
    IF deadline IS NOT NULL AND extract(epoch FROM clock_timestamp()) * 1000000 > deadline THEN
        RAISE EXCEPTION 'results committed past their deadline';
    END IF;
    RETURN NULL;
END $$)";

/// The guard on every table the writer fills.
std::string commitGuardTrigger(std::string_view table) {
    const std::string name = std::string(table) + "_commit_in_time";
    return "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = '" + name +
           "') THEN CREATE CONSTRAINT TRIGGER " + name + " AFTER INSERT ON " + std::string(table) +
           " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION results_commit_in_time();"
           " END IF; END $$";
}

/// Any number to take, the same in every server: they make the table one at a time.
constexpr int schemaLockKey = 3'0019;

/// Whether `table` has `column` already, in either database.
bool hasColumn(soci::session& session, bool postgresql, const std::string& table,
               const std::string& column) {
    int found = 0;
    if (postgresql) {
        session << "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema ="
                   " current_schema() AND table_name = :table AND column_name = :column",
            soci::into(found), soci::use(table), soci::use(column);
    } else {
        session << "SELECT COUNT(*) FROM pragma_table_info(:table) WHERE name = :column",
            soci::into(found), soci::use(table), soci::use(column);
    }
    return found > 0;
}

} // namespace

bool isPostgresql(const std::string& database) {
    return database.starts_with(postgresqlScheme) || database.starts_with("postgres://");
}

void connectDatabase(soci::session& session, const std::string& database) {
    session.close();
    if (isPostgresql(database)) {
        session.open(soci::postgresql, postgresqlKeywords(database));
        return;
    }
    session.open(soci::sqlite3, database);
    // Write-ahead log: readers never wait for the writer; FULL syncs the log at every commit,
    // so a committed result survives a power cut.
    session << "PRAGMA journal_mode=WAL";
    session << "PRAGMA synchronous=FULL";
    session << "PRAGMA busy_timeout=" + std::to_string(databaseWaitLimit.count());
}

void prepareResultsTable(soci::session& session, const std::string& database) {
    const bool postgresql = isPostgresql(database);
    // The differences between the two databases: how an id counts up, what a key of another
    // table's id is (in SQLite an INTEGER key is the row's own number) and how bytes are kept.
    const std::string id = postgresql ? "id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"
                                      : "id INTEGER PRIMARY KEY AUTOINCREMENT";
    const std::string resultKey = postgresql ? "BIGINT" : "INTEGER";
    const std::string bytes = postgresql ? "BYTEA" : "BLOB";
    soci::transaction transaction(session);
    if (postgresql) {
        session << "SELECT pg_advisory_xact_lock(" + std::to_string(schemaLockKey) + ")";
    }
    session << "CREATE TABLE IF NOT EXISTS results (" + id +
                   ", name TEXT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
                   " created_at BIGINT NOT NULL, token TEXT, verified INTEGER NOT NULL DEFAULT 0)";
    // Tables of servers that set no tokens yet: their results can have no record handed in.
    if (!hasColumn(session, postgresql, "results", "token")) {
        session << "ALTER TABLE results ADD COLUMN token TEXT";
    }
    if (!hasColumn(session, postgresql, "results", "verified")) {
        session << "ALTER TABLE results ADD COLUMN verified INTEGER NOT NULL DEFAULT 0";
    }
    session
        << "CREATE INDEX IF NOT EXISTS results_by_score ON results (score DESC, created_at, id)";
    session << "CREATE INDEX IF NOT EXISTS results_by_time ON results (created_at)";
    // The verified results in the page's order: their page finds a hundred at once, however
    // few of the results they are.
    session << "CREATE INDEX IF NOT EXISTS results_verified_by_score ON results"
               " (score DESC, created_at, id) WHERE verified = 1";
    // The record last: SQLite then reads a verdict without the pages the record overflows to.
    session << "CREATE TABLE IF NOT EXISTS replays (result_id " + resultKey +
                   " PRIMARY KEY REFERENCES results (id), verdict TEXT NOT NULL"
                   " CHECK (verdict IN ('verified', 'refused')), reason TEXT NOT NULL,"
                   " verified_at BIGINT NOT NULL, record " +
                   bytes + " NOT NULL)";
    if (postgresql) {
        session << std::string(commitGuardCheck);
        session << commitGuardTrigger("results");
        session << commitGuardTrigger("replays");
    }
    transaction.commit();
}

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

} // namespace vintor::server
