/*
 * Sets up what server tests need: an emptied database, planted ticket keys, rows written and read
 * straight through SOCI, and a running server in the test's own process. Database helpers take the
 * string that freshDatabase returns, and each opens its own session, so they share no connection
 * with the server. The PostgreSQL address comes from a file named in the environment. One score
 * ceiling, built before the first test, is lent to every RunningServer.
 */
#include "running_server.h"

#include "database_connection.h"
#include "database_schema.h"
#include "score_page.h"

#include <boost/algorithm/hex.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <soci/soci.h>

namespace vintor::server::test {

namespace {

class CeilingEnvironment : public testing::Environment {
public:
    void SetUp() override { ceiling = std::make_unique<ScoreCeiling>(); }
    std::unique_ptr<ScoreCeiling> ceiling;
};

// Registered during static initialization, before RUN_ALL_TESTS. GoogleTest owns and deletes the
// environment, so this pointer must not be freed.
auto* const ceilingEnvironment =
    static_cast<CeilingEnvironment*>(testing::AddGlobalTestEnvironment(new CeilingEnvironment));

std::filesystem::path postgresqlAddressFile() {
    const char* file = std::getenv("VINTOR_TEST_POSTGRESQL_ADDRESS_FILE");
    return file != nullptr ? file : "";
}

// Reads up to the first white space. An unset variable or a missing file leaves the address empty,
// which freshDatabase passes on to its caller.
std::string postgresqlAddress() {
    std::string address;
    std::ifstream(postgresqlAddressFile()) >> address;
    return address;
}

} // namespace

// Valid only once GoogleTest has run SetUp; before that, for example in a static initializer, the
// pointer is still null.
const ScoreCeiling& sharedCeiling() {
    return *ceilingEnvironment->ceiling;
}

std::string freshDatabase(Backend backend, const std::filesystem::path& folder) {
    if (backend == Backend::sqlite) {
        return (folder / "scores.db").string();
    }
    const std::string address = postgresqlAddress();
    if (!address.empty()) {
        soci::session session;
        connectDatabase(session, address);
        session
            << "DROP TABLE IF EXISTS ticket_uses, replays, results, server_secrets, write_checks,"
               " schema_changes";
    }
    return address;
}

namespace {

std::string hexOf(const TicketSecret& secret) {
    std::string hex;
    boost::algorithm::hex_lower(secret.begin(), secret.end(), std::back_inserter(hex));
    return hex;
}

} // namespace

void plantTicketKey(const std::filesystem::path& file, const TicketSecret& secret) {
    // Opening an existing file would keep its old mode, and a read-only one might not open at all.
    // Removing a file that is absent does nothing.
    std::filesystem::remove(file);
    std::ofstream(file) << hexOf(secret) << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
}

void plantKeyInDatabase(const std::string& database, const TicketSecret& secret) {
    soci::session session;
    connectDatabase(session, database);
    prepareResultsAndReplaysTables(session, database);
    const std::string hex = hexOf(secret);
    session << "INSERT INTO server_secrets (name, secret) VALUES ('tickets', :secret)",
        soci::use(hex);
}

bool databaseHoldsAKey(const std::string& database) {
    soci::session session;
    connectDatabase(session, database);
    int keys = 0;
    session << "SELECT COUNT(*) FROM server_secrets WHERE name = 'tickets'", soci::into(keys);
    return keys > 0;
}

// ASSERT_EQ needs a void function and leaves only this one: after a failed command the calling
// test runs on, marked as failed.
void signalPostgresql(const std::string& signal) {
    const std::string command = std::string(VINTOR_POSTGRESQL_CLUSTER_SCRIPT) + " signal '" +
                                postgresqlAddressFile().parent_path().string() + "' " + signal;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void insertResult(const std::string& database, const std::string& name, int score, int level,
                  UtcMicros createdAt) {
    soci::session session;
    connectDatabase(session, database);
    const long long at = createdAt;
    session << "INSERT INTO results (name, score, level, created_at)"
               " VALUES (:name, :score, :level, :at)",
        soci::use(name), soci::use(score), soci::use(level), soci::use(at);
}

std::vector<StoredResult> storedResults(const std::string& database) {
    soci::session session;
    connectDatabase(session, database);
    return topResultsSince(session, 0, false, pageRows);
}

std::vector<StoredVerdict> storedVerdicts(const std::string& database) {
    soci::session session;
    connectDatabase(session, database);
    // Bulk fetch: as many rows as the tests store at most.
    std::vector<long long> ids(pageRows);
    std::vector<std::string> verdicts(pageRows);
    std::vector<std::string> reasons(pageRows);
    session << "SELECT result_id, verdict, reason FROM replays ORDER BY result_id", soci::into(ids),
        soci::into(verdicts), soci::into(reasons);
    std::vector<StoredVerdict> stored;
    // SOCI shrinks the vectors to the rows fetched, so three stored verdicts give three turns and
    // an empty table none.
    for (std::size_t row = 0; row < ids.size(); ++row) {
        stored.push_back({ids[row], verdicts[row], reasons[row]});
    }
    return stored;
}

long long storedCount(const std::string& database) {
    soci::session session;
    connectDatabase(session, database);
    return countResults(session);
}

// Members are built in the order the class declares them, since the service refers to the store
// and the server to the loops and the service; they are destroyed in reverse. Port 0 lets the
// system pick a free port, which port() reports.
RunningServer::RunningServer(const std::string& database, int rateLimit, ConnectionLimits limits,
                             VerifierLimits verifiers, StoreSetup setup, PlayFiles play)
    : store(database, std::move(setup)), service(store, sharedCeiling(), rateLimit, verifiers),
      server(loops, service, {boost::asio::ip::make_address("127.0.0.1"), 0}, limits) {
    // The play files are handed over before the server starts.
    service.servePlayFiles(std::move(play));
    server.start();
}

} // namespace vintor::server::test
