#include "database_connection.h"
#include "http_exchange.h"
#include "running_server.h"
#include "score_server_fixture.h"
#include "support/played_game.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <soci/soci.h>
#include <string>
#include <vector>

namespace vintor::server::test {
namespace {

/// A game played by the scripted player, as the game would send it: lost past a level-up.
const vintor::test::PlayedGame& playedGame() {
    static const vintor::test::PlayedGame game =
        vintor::test::playGames({{.seed = 21, .shootUntilLevel = 3}}).back();
    return game;
}

std::string recordBytes() {
    return {playedGame().record.begin(), playedGame().record.end()};
}

/// The game's upload of a record; no Cookie line when `cookie` is empty.
std::string uploadRequest(const std::string& cookie, const std::string& record,
                          const std::string& type = "application/vnd.vintor.replay") {
    return "POST /vintor3/replay HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "Content-Type: " + type +
           "\r\nContent-Length: " + std::to_string(record.size()) + "\r\n\r\n" + record;
}

/// The id in a result cookie "vintor_result=<id>.<token>".
std::string idOf(const std::string& cookie) {
    const std::size_t equals = cookie.find('=');
    return cookie.substr(equals + 1, cookie.find('.') - equals - 1);
}

/// The row of `name` on a page.
std::string rowOf(const std::string& page, const std::string& name) {
    const std::size_t cell = page.find(">" + name + "<");
    if (cell == std::string::npos) {
        return {};
    }
    const std::size_t start = page.rfind("<tr", cell);
    return page.substr(start, page.find("</tr>", cell) - start);
}

class ReplayServerTest : public ScoreServerTest {
protected:
    /// Stores the played game's result under `nameBytes` with `score`; its cookie.
    std::string storeResult(const std::string& nameBytes, int score) {
        HttpAnswer stored = get(submission(nameBytes, score, playedGame().level));
        EXPECT_EQ(stored.status, 200u) << stored.reason;
        return resultCookieOf(stored);
    }

    HttpAnswer upload(const std::string& cookie, const std::string& record,
                      const std::string& type = "application/vnd.vintor.replay") {
        HttpAnswer answer = exchange(server->port(), uploadRequest(cookie, record, type));
        EXPECT_EQ(answer.headers["cache-control"], "no-store");
        return answer;
    }
};

// Catches a record that is not re-played, a verdict not shown on the page, or a record served
// with other bytes or without its player.
TEST_P(ReplayServerTest, HandedInRecordIsVerifiedMarkedAndServedByteForByte) {
    start();
    const std::string cookie = storeResult("\xC8\xE3\xEE\xF0\xFC", playedGame().score);
    // "vintor_result=<id>." and 128 random bits in hex; a second result gets other bits.
    EXPECT_EQ(cookie.size(), cookie.find('.') + 1 + 32) << cookie;
    EXPECT_NE(storeResult("other", 1).substr(cookie.find('.')), cookie.substr(cookie.find('.')));
    HttpAnswer verdict = upload(cookie, recordBytes());
    EXPECT_EQ(verdict.status, 200u);
    EXPECT_EQ(verdict.body, "verified\n");
    const std::string id = idOf(cookie);
    const std::string row = rowOf(get("/vintor3/index.php").body, "Игорь");
    EXPECT_NE(row.find("<a href=\"/vintor3/replay/" + id + "\">✓</a>"), std::string::npos) << row;
    EXPECT_EQ(rowOf(get("/vintor3/index.php").body, "other").find("✓"), std::string::npos);
    HttpAnswer served = get("/vintor3/replay/" + id);
    EXPECT_EQ(served.status, 200u);
    EXPECT_EQ(served.headers["content-type"], "application/vnd.vintor.replay");
    EXPECT_EQ(served.headers["vintor-player"], percentEncode("Игорь"));
    EXPECT_EQ(served.body, recordBytes());
    HttpAnswer head =
        exchange(server->port(), "HEAD /vintor3/replay/" + id + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(head.status, 200u);
    EXPECT_EQ(head.headers["content-length"], std::to_string(recordBytes().size()));
    EXPECT_TRUE(head.body.empty());
}

struct BadUpload {
    const char* name;
    std::string request;
    unsigned status;
    std::string reason;
};

// Catches an upload that is taken without proof of its sender, of the wrong type, too large or
// twice; a record that does not re-play to its result and is still marked; and records served
// that are not verified.
TEST_P(ReplayServerTest, RefusesEachBadUploadWithItsStatus) {
    start();
    const std::string record = recordBytes();
    const std::string verified = storeResult("verified", playedGame().score);
    const std::string edited = storeResult("edited", playedGame().score - 1);
    ASSERT_EQ(upload(verified, record).status, 200u);
    const std::string id = idOf(verified);
    const std::string forged = "vintor_result=" + id + "." + std::string(32, 'a');
    const std::string unknown = "vintor_result=999999." + std::string(32, 'a');
    // The reason the edited game's record is refused for, stored with its verdict.
    const std::string editedRefusal = "score " + std::to_string(playedGame().score - 1) +
                                      " sent, " + std::to_string(playedGame().score) + " re-played";
    const std::string tooLarge = "POST /vintor3/replay HTTP/1.1\r\nHost: x\r\nCookie: " + verified +
                                 "\r\nContent-Type: application/vnd.vintor.replay\r\n"
                                 "Content-Length: 1048577\r\n\r\n";
    const std::vector<BadUpload> cases{
        {"no cookie", uploadRequest("", record), 400, "no usable result cookie"},
        {"id alone", uploadRequest("vintor_result=" + id, record), 400, "no usable result cookie"},
        {"forged token", uploadRequest(forged, record), 403,
         "the cookie is not the one of that result"},
        {"wrong type", uploadRequest(verified, record, "application/octet-stream"), 400,
         "the content type is not application/vnd.vintor.replay"},
        {"too large", tooLarge, 413, "request body too large"},
        {"twice", uploadRequest(verified, record), 409, "this result has a record already"},
        {"unknown id", uploadRequest(unknown, record), 404, "no such result"},
        {"edited score", uploadRequest(edited, record), 200, "refused: " + editedRefusal},
        {"a body elsewhere",
         "GET /vintor3/index.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\nx", 413,
         "request body too large"},
        {"fetched", gameRequest("/vintor3/replay"), 405, "records are handed in with POST"},
        {"refused record", gameRequest("/vintor3/replay/" + idOf(edited)), 404,
         "no verified record of that result"},
        {"leading zero", gameRequest("/vintor3/replay/0" + id), 404, "Not Found"},
    };
    for (const BadUpload& c : cases) {
        const HttpAnswer answer = exchange(server->port(), c.request);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.reason + "\n") << c.name;
    }
    EXPECT_EQ(exchange(server->port(), gameRequest("/vintor3/replay")).headers["allow"], "POST");
    const std::vector<StoredVerdict> verdicts{
        {std::stoll(id), "verified", ""},
        {std::stoll(idOf(edited)), "refused", editedRefusal},
    };
    EXPECT_EQ(storedVerdicts(database), verdicts);
    EXPECT_EQ(rowOf(get("/vintor3/index.php").body, "edited").find("✓"), std::string::npos);
}

// Catches a verifier queue that grows without bound instead of turning records away.
TEST_P(ReplayServerTest, FullVerifierQueueAnswers503) {
    start(0, {}, {.threads = 1, .mostQueued = 0});
    const std::string cookie = storeResult("queued", playedGame().score);
    HttpAnswer refused = upload(cookie, recordBytes());
    EXPECT_EQ(refused.status, 503u);
    EXPECT_EQ(refused.headers["retry-after"], "5");
    EXPECT_TRUE(storedVerdicts(database).empty());
}

// Catches bodies read without a bound on their sum, which lets many connections each sending the
// largest record exhaust the server's memory, and a budget never given back after an answer.
TEST_P(ReplayServerTest, BodiesPastTheBudgetInFlightAreTurnedAwayAtTheirHeader) {
    const std::size_t oneRecord = recordBytes().size();
    start(0, {.bodyBytesInFlight = oneRecord});
    const std::string cookie = storeResult("budget", playedGame().score);
    HttpAnswer tooMuch = upload(cookie, recordBytes() + "x");
    EXPECT_EQ(tooMuch.status, 503u);
    EXPECT_EQ(tooMuch.headers["retry-after"], "5");
    // The budget comes back with each answer: the first fits and is verified, the second fits
    // too and is only refused as a second record.
    EXPECT_EQ(upload(cookie, recordBytes()).status, 200u);
    EXPECT_EQ(upload(cookie, recordBytes()).status, 409u);
}

// Catches a filter that shows unverified results, or links that drop the filter or the period.
TEST_P(ReplayServerTest, VerifiedFilterShowsOnlyVerifiedResultsAndKeepsThePeriod) {
    start();
    const std::string cookie = storeResult("proven", playedGame().score);
    ASSERT_EQ(upload(cookie, recordBytes()).status, 200u);
    storeResult("unproven", playedGame().score + 1);
    const std::string all = get("/vintor3/index.php?period=day").body;
    EXPECT_NE(rowOf(all, "unproven"), "");
    EXPECT_NE(all.find("<a href=\"?period=day&amp;verified=1\">только проверенные</a>"),
              std::string::npos);
    for (const std::string query :
         {"?verified=1", "?period=day&verified=1", "?verified=1&period=week"}) {
        const std::string page = get("/vintor3/index.php" + query).body;
        EXPECT_NE(rowOf(page, "proven"), "") << query;
        EXPECT_EQ(rowOf(page, "unproven"), "") << query;
    }
    const std::string day = get("/vintor3/index.php?period=day&verified=1").body;
    EXPECT_NE(day.find("href=\"?period=week&amp;verified=1\""), std::string::npos);
    EXPECT_NE(day.find("<a class=\"current\" href=\"?period=day\">"), std::string::npos);
    EXPECT_EQ(get("/vintor3/index.php?verified=2").status, 400u);
}

// Catches a server that cannot start on a table of results kept before tokens, or that takes a
// record for one of its results, whose sender it cannot tell.
TEST_P(ReplayServerTest, TableBeforeTokensGetsThemAndItsResultsTakeNoRecords) {
    {
        soci::session session;
        connectDatabase(session, database);
        session << "CREATE TABLE results (id BIGINT PRIMARY KEY, name TEXT NOT NULL,"
                   " score INTEGER NOT NULL, level INTEGER NOT NULL, created_at BIGINT NOT NULL)";
        session << "INSERT INTO results VALUES (7, 'old', " + std::to_string(playedGame().score) +
                       ", " + std::to_string(playedGame().level) + ", 0)";
    }
    start();
    HttpAnswer refused = upload("vintor_result=7." + std::string(32, '0'), recordBytes());
    EXPECT_EQ(refused.status, 403u);
    EXPECT_TRUE(storedVerdicts(database).empty());
}

// Catches an upload left without an answer while the database is stopped, a verdict stored
// after its sender heard it was not, and verifiers that stay stuck once the database is back.
TEST_P(ReplayServerTest, UploadWhileTheDatabaseIsStoppedIsRefusedInTimeAndNeverStored) {
    if (GetParam() != Backend::postgresql) {
        GTEST_SKIP() << "a SQLite file cannot be stopped";
    }
    start();
    const std::string cookie = storeResult("stopped", playedGame().score);
    {
        // Whatever happens below, the database runs again for the tests after this one.
        const std::shared_ptr<void> thaw(nullptr, [](void*) { signalPostgresql("CONT"); });
        signalPostgresql("STOP");
        const auto sent = std::chrono::steady_clock::now();
        HttpAnswer refused = upload(cookie, recordBytes());
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3));
        EXPECT_EQ(refused.status, 503u);
        EXPECT_EQ(refused.headers["retry-after"], "5");
    }
    HttpAnswer verified = upload(cookie, recordBytes());
    EXPECT_EQ(verified.status, 200u);
    EXPECT_EQ(verified.body, "verified\n");
    EXPECT_EQ(storedVerdicts(database).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SQLite, ReplayServerTest, testing::Values(Backend::sqlite));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ReplayServerTest, testing::Values(Backend::postgresql));

} // namespace
} // namespace vintor::server::test
