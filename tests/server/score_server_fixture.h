#pragma once

#include "http_exchange.h"
#include "running_server.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace vintor::server::test {

/// The page of every stored result, verified or not.
inline const std::string everyResult = "/vintor3/index.php?verified=0";

/// The game's request to store a result; the name in Windows-1251 bytes.
inline std::string submission(const std::string& nameBytes, int score, int level) {
    return "/vintor3/vintorik3.php?name=" + percentEncode(nameBytes) +
           "&score=" + std::to_string(score) + "&level=" + std::to_string(level);
}

/// The value of the result cookie a reply sets, checked for the attributes every one carries.
inline std::string resultCookieOf(HttpAnswer& answer) {
    const std::string set = answer.headers["set-cookie"];
    const std::string attributes = "; Path=/vintor3; HttpOnly; SameSite=Lax";
    EXPECT_TRUE(set.starts_with("vintor_result=") && set.ends_with(attributes)) << set;
    return set.substr(0, set.size() - attributes.size());
}

/// The same tests on SQLite and on PostgreSQL.
class ScoreServerTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Parameterised test names end in "/0": keep the folder one level deep.
        std::string testName = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(testName, '/', '-');
        folder = std::filesystem::temp_directory_path() /
                 ("vintor-scores-test-" + std::to_string(::getpid()) + "-" + testName);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        database = freshDatabase(GetParam(), folder);
        if (database.empty()) {
            GTEST_SKIP() << "no PostgreSQL started for this run (ctest starts one)";
        }
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    RunningServer& start(int rateLimit = 0, ConnectionLimits limits = {},
                         VerifierLimits verifiers = {}) {
        server =
            std::make_unique<RunningServer>(database, rateLimit, limits, verifiers, storeSetup());
        return *server;
    }

    /// The tickets' key of every server a test starts on its database.
    std::string keyFile() const { return (folder / "tickets.key").string(); }

    /// The test's key file and clocks.
    StoreSetup storeSetup() { return {keyFile(), serverClock(), databaseClock}; }

    /// The system's clock moved by `clockShiftMs`, which a test may change while it runs.
    UtcClock serverClock() {
        return [this] { return utcMicrosNow() + clockShiftMs.load() * 1000; };
    }

    HttpAnswer get(const std::string& target) {
        HttpAnswer answer = exchange(server->port(), gameRequest(target));
        // Every reply, whatever it says, must forbid caching.
        EXPECT_EQ(answer.headers["cache-control"], "no-store") << target;
        EXPECT_EQ(answer.headers.count("location"), 0u) << target;
        return answer;
    }

    std::atomic<std::int64_t> clockShiftMs{0};
    /// The database's clock as the servers read it; empty for the database's own.
    DatabaseClock::Reading databaseClock;
    std::filesystem::path folder;
    std::string database;
    std::unique_ptr<RunningServer> server;
};

} // namespace vintor::server::test
