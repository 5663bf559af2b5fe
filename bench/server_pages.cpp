// The high-score page over 1,000,000 results: the top 100 of a day, a week and all time read
// from the table and rendered, as the score server does for every fresh page, of all results
// and of the verified ones only (one in a hundred has a verified record). Three spreads of the
// results in time: all older than a day (a long-lived table), all within the last day (a busy
// day) and evenly over a year. On SQLite in /tmp; on PostgreSQL too when
// VINTOR_BENCH_POSTGRESQL holds an address (bench/server_load.sh starts a cluster and passes
// it). Run from the release build: build/release/bench/bench_server_pages

#include "database_connection.h"
#include "database_schema.h"
#include "results_table.h"
#include "score_page.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace vintor::server;

constexpr long long tableRows = 1'000'000;
/// One result in this many has a verified record.
constexpr long long resultsPerVerified = 100;
constexpr long long dayMicros = 24LL * 3600 * 1000 * 1000;

struct Spread {
    const char* name;
    /// The oldest and the newest result, in days before now.
    long long oldestDays;
    long long newestDays;
};

constexpr Spread spreads[] = {
    {"older_than_a_day", 365, 1},
    {"within_a_day", 1, 0},
    {"over_a_year", 365, 0},
};

/// Fills the table with `tableRows` results of scores 0 to 30,000 at times spread evenly over
/// `spread`, in one statement of the database's own.
void fill(soci::session& session, const std::string& database, const Spread& spread,
          UtcMicros now) {
    const long long newest = now - spread.newestDays * dayMicros;
    const long long span = (spread.oldestDays - spread.newestDays) * dayMicros;
    const std::string rows = std::to_string(tableRows);
    const std::string time =
        std::to_string(newest) + " - " + std::to_string(span / tableRows) + " * n";
    // The same results have their records in the replays table below.
    const std::string verified =
        "CASE WHEN n % " + std::to_string(resultsPerVerified) + " = 0 THEN 1 ELSE 0 END";
    if (isPostgresql(database)) {
        // A fill of a million rows is no request: no timeout, no check of each row's commit.
        session << "SET statement_timeout = 0";
        session << "ALTER TABLE results DISABLE TRIGGER results_commit_in_time";
        session << "INSERT INTO results (name, score, level, created_at, verified) SELECT"
                   " 'player' || n, CAST(random() * 30000 AS integer), 1 + n % 30, " +
                       time + ", " + verified + " FROM generate_series(CAST(1 AS bigint), " + rows +
                       ") AS n";
        session << "ALTER TABLE results ENABLE TRIGGER results_commit_in_time";
        session
            << "INSERT INTO replays (result_id, verdict, reason, verified_at, record) SELECT id,"
               " 'verified', '', created_at, decode('01', 'hex') FROM results WHERE id % " +
                   std::to_string(resultsPerVerified) + " = 0";
        session << "VACUUM ANALYZE results";
        session << "VACUUM ANALYZE replays";
        return;
    }
    session << "WITH RECURSIVE numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM numbers"
               " WHERE n < " +
                   rows +
                   ") INSERT INTO results (name, score, level, created_at, verified) SELECT"
                   " 'player' || n, abs(random()) % 30000, 1 + n % 30, " +
                   time + ", " + verified + " FROM numbers";
    session << "INSERT INTO replays (result_id, verdict, reason, verified_at, record) SELECT id,"
               " 'verified', '', created_at, X'01' FROM results WHERE id % " +
                   std::to_string(resultsPerVerified) + " = 0";
    session << "ANALYZE";
}

/// One filled table per database and spread, made on first use and kept for the run.
soci::session& table(const std::string& database, const Spread& spread, UtcMicros now) {
    static std::map<std::string, std::unique_ptr<soci::session>> tables;
    const std::string key = database + "#" + spread.name;
    std::unique_ptr<soci::session>& session = tables[key];
    if (!session) {
        session = std::make_unique<soci::session>();
        std::string address = database;
        if (!isPostgresql(database)) {
            address = "/tmp/vintor-bench-pages-" + std::string(spread.name) + ".db";
            std::filesystem::remove(address);
            std::filesystem::remove(address + "-wal");
        }
        connectDatabase(*session, address);
        if (isPostgresql(database)) {
            *session << "DROP TABLE IF EXISTS ticket_uses, replays, results, server_secrets, "
                        "write_checks, schema_changes";
        }
        prepareResultsAndReplaysTables(*session, address);
        fill(*session, address, spread, now);
    }
    return *session;
}

void readAndRender(benchmark::State& state, std::string database, Spread spread) {
    const PageQuery shown{static_cast<Period>(state.range(0)), state.range(1) != 0};
    const UtcMicros now = utcMicrosNow();
    soci::session& session = table(database, spread, now);
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<StoredResult> results =
            topResultsSince(session, periodStart(shown.period, now), shown.verifiedOnly, pageRows);
        const long long newest = newestResultId(session);
        const std::string page = renderScorePage(results, shown, {newest, false}, now);
        benchmark::DoNotOptimize(page.data());
        rows = results.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void registerAll() {
    std::vector<std::pair<std::string, std::string>> databases{{"sqlite", "sqlite"}};
    if (const char* postgresql = std::getenv("VINTOR_BENCH_POSTGRESQL")) {
        databases.emplace_back("postgresql", postgresql);
    }
    for (const auto& [label, database] : databases) {
        for (const Spread& spread : spreads) {
            benchmark::RegisterBenchmark((label + "/" + spread.name).c_str(),
                                         [database, spread](benchmark::State& state) {
                                             readAndRender(state, database, spread);
                                         })
                ->ArgNames({"period_day0_week1_all2", "verified"})
                ->ArgsProduct({{0, 1, 2}, {0, 1}})
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
