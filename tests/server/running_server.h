#pragma once

#include "http_server.h"
#include "score_store.h"

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace vintor::server::test {

/// The score table takes seconds to build in a sanitizer build: one for the whole test program.
const ScoreCeiling& sharedCeiling();

/// Which database a test runs against.
enum class Backend { sqlite, postgresql };

/// A fresh, empty database of `backend`: a new SQLite file under `folder`, or the PostgreSQL
/// that the test fixture started (its address is in the file that
/// VINTOR_TEST_POSTGRESQL_ADDRESS_FILE names), with the results table dropped. Empty when that
/// PostgreSQL is not there.
std::string freshDatabase(Backend backend, const std::filesystem::path& folder);

/// Writes the tickets' key `secret` to `file`, mode 0600, so that a test can sign tickets as the
/// servers that read it do.
void plantTicketKey(const std::filesystem::path& file, const TicketSecret& secret);

/// Gives `database` the tables and the tickets' key `secret` where servers before the key file
/// kept it: in the database itself.
void plantKeyInDatabase(const std::string& database, const TicketSecret& secret);

/// Whether `database` still holds a tickets' key itself.
bool databaseHoldsAKey(const std::string& database);

/// Sends `signal` ("STOP" or "CONT") to every process of the PostgreSQL that the test fixture
/// started.
void signalPostgresql(const std::string& signal);

/// Writes a result with a chosen time of arrival, past the server.
void insertResult(const std::string& database, const std::string& name, int score, int level,
                  UtcMicros createdAt);

/// A record's verdict as stored, read past the server.
struct StoredVerdict {
    long long resultId = 0;
    std::string verdict;
    std::string reason;

    bool operator==(const StoredVerdict&) const = default;
};

/// The verdicts in the replays table by result id, read past the server.
std::vector<StoredVerdict> storedVerdicts(const std::string& database);

/// The results in the table, best first, read past the server.
std::vector<StoredResult> storedResults(const std::string& database);
long long storedCount(const std::string& database);

/// The real server on a free loopback port, on its two threads, with a test's key file and
/// clocks or the defaults.
class RunningServer {
public:
    RunningServer(const std::string& database, int rateLimit, ConnectionLimits limits = {},
                  VerifierLimits verifiers = {}, StoreSetup setup = {}, PlayFiles play = {});

    unsigned short port() const { return server.endpoint().port(); }
    ScoreStore& scores() { return store; }
    std::size_t bodyBytesHeld() const { return server.bodyBytesHeld(); }

private:
    ClientLoops loops{2};
    ScoreStore store;
    ScoreService service;
    HttpServer server;
};

} // namespace vintor::server::test
