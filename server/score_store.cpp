#include "score_store.h"

#include <cstdio>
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

bool isPostgresql(const std::string& database) {
    return database.starts_with(postgresqlScheme) || database.starts_with("postgres://");
}

/// libpq's keyword=value form of a "postgresql://" address, which SOCI passes on untouched
/// (the address form it would take apart as a connection string of its own).
std::string postgresqlKeywords(const std::string& address) {
    char* problem = nullptr;
    PQconninfoOption* const options = PQconninfoParse(address.c_str(), &problem);
    if (options == nullptr) {
        std::string reason = problem != nullptr ? problem : "out of memory";
        PQfreemem(problem);
        throw std::invalid_argument("bad PostgreSQL address: " + reason);
    }
    std::string keywords;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val == nullptr) {
            continue;
        }
        std::string value;
        for (const char* c = option->val; *c != '\0'; ++c) {
            if (*c == '\\' || *c == '\'') {
                value += '\\';
            }
            value += *c;
        }
        keywords += std::string(option->keyword) + "='" + value + "' ";
    }
    PQconninfoFree(options);
    return keywords;
}

} // namespace

void connectDatabase(soci::session& session, const std::string& database) {
    if (isPostgresql(database)) {
        session.open(soci::postgresql, postgresqlKeywords(database));
        return;
    }
    session.open(soci::sqlite3, database);
    // Write-ahead log: readers never wait for the writer; FULL syncs the log at every commit,
    // so a committed result survives a power cut.
    session << "PRAGMA journal_mode=WAL";
    session << "PRAGMA synchronous=FULL";
    session << "PRAGMA busy_timeout=5000";
}

namespace {

void createTable(soci::session& session, const std::string& database) {
    // The only difference between the two databases: how an id counts up.
    const std::string id = isPostgresql(database)
                               ? "id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"
                               : "id INTEGER PRIMARY KEY AUTOINCREMENT";
    session << "CREATE TABLE IF NOT EXISTS results (" + id +
                   ", name TEXT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
                   " created_at BIGINT NOT NULL)";
    session
        << "CREATE INDEX IF NOT EXISTS results_by_score ON results (score DESC, created_at, id)";
    session << "CREATE INDEX IF NOT EXISTS results_by_time ON results (created_at)";
}

/// After a failure: a database that restarted or dropped the connection is found again for the
/// next request; one that is still away fails that request in turn.
void reconnectQuietly(soci::session& session) {
    try {
        session.reconnect();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vintor-scores: database still unreachable: %s\n", error.what());
    }
}

/// The columns of a lot of results, written by one INSERT inside one transaction.
class BatchInsert {
public:
    explicit BatchInsert(soci::session& connection) : session(connection) {}

    void clear() {
        names.clear();
        scores.clear();
        levels.clear();
        times.clear();
    }

    void add(const Submission& submission, UtcMicros createdAt) {
        names.push_back(submission.name);
        scores.push_back(submission.score);
        levels.push_back(submission.level);
        times.push_back(createdAt);
    }

    /// False, with the reason on standard error, when the database refused the lot.
    bool commit() {
        try {
            soci::transaction transaction(session);
            // Bound afresh for every lot: SOCI's PostgreSQL back end does not follow columns
            // that change length under a statement prepared once.
            session << "INSERT INTO results (name, score, level, created_at)"
                       " VALUES (:name, :score, :level, :created_at)",
                soci::use(names), soci::use(scores), soci::use(levels), soci::use(times);
            transaction.commit();
            return true;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vintor-scores: could not store %zu results: %s\n", names.size(),
                         error.what());
            reconnectQuietly(session);
            return false;
        }
    }

private:
    soci::session& session;
    std::vector<std::string> names;
    std::vector<int> scores;
    std::vector<int> levels;
    std::vector<long long> times;
};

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

ScoreStore::ScoreStore(const std::string& database) {
    connectDatabase(reader, database);
    createTable(reader, database);
    connectDatabase(writerConnection, database);
    writer = std::thread([this] { writeQueued(); });
}

ScoreStore::~ScoreStore() {
    {
        const std::lock_guard lock(queueLock);
        stopping = true;
    }
    queued.notify_all();
    writer.join();
}

void ScoreStore::submit(Submission submission, Committed done) {
    {
        const std::lock_guard lock(queueLock);
        queue.push_back({std::move(submission), utcMicrosNow(), std::move(done)});
    }
    queued.notify_one();
}

void ScoreStore::writeQueued() {
    BatchInsert insert(writerConnection);
    std::vector<Pending> batch;
    while (true) {
        {
            std::unique_lock lock(queueLock);
            queued.wait(lock, [this] { return stopping || !queue.empty(); });
            // On the way out, what is queued is still written and answered.
            if (queue.empty()) {
                return;
            }
            batch.swap(queue);
        }
        insert.clear();
        for (const Pending& pending : batch) {
            insert.add(pending.submission, pending.createdAt);
        }
        // A second try on a fresh connection rides out a database restart.
        const bool stored = insert.commit() || insert.commit();
        if (stored) {
            committedBatches.fetch_add(1);
        }
        for (Pending& pending : batch) {
            pending.done(stored);
        }
        batch.clear();
    }
}

template <class Query> void ScoreStore::read(const Query& query) {
    const std::lock_guard lock(readLock);
    try {
        query();
    } catch (const soci::soci_error&) {
        // Once more on a fresh connection; a second failure goes to the caller.
        reconnectQuietly(reader);
        query();
    }
}

std::vector<StoredResult> ScoreStore::top(UtcMicros since, int limit) {
    const auto rows = static_cast<std::size_t>(limit);
    std::vector<long long> ids;
    std::vector<std::string> names;
    std::vector<int> scores;
    std::vector<int> levels;
    std::vector<long long> times;
    const long long sinceMicros = since;
    read([&] {
        // Bulk fetch: the columns' lengths say how many rows at most.
        ids.assign(rows, 0);
        names.assign(rows, {});
        scores.assign(rows, 0);
        levels.assign(rows, 0);
        times.assign(rows, 0);
        reader << "SELECT id, name, score, level, created_at FROM results"
                  " WHERE created_at >= :since ORDER BY score DESC, created_at, id LIMIT :limit",
            soci::into(ids), soci::into(names), soci::into(scores), soci::into(levels),
            soci::into(times), soci::use(sinceMicros), soci::use(limit);
    });
    std::vector<StoredResult> results;
    results.reserve(ids.size());
    for (std::size_t row = 0; row < ids.size(); ++row) {
        results.push_back({ids[row], std::move(names[row]), scores[row], levels[row], times[row]});
    }
    return results;
}

long long ScoreStore::newestId() {
    long long id = 0;
    read([&] {
        soci::indicator present = soci::i_null;
        reader << "SELECT id FROM results ORDER BY created_at DESC, id DESC LIMIT 1",
            soci::into(id, present);
        id = reader.got_data() && present == soci::i_ok ? id : 0;
    });
    return id;
}

long long ScoreStore::count() {
    long long rows = 0;
    read([&] { reader << "SELECT COUNT(*) FROM results", soci::into(rows); });
    return rows;
}

} // namespace vintor::server
