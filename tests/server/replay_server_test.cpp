#include "database_connection.h"
#include "database_schema.h"
#include "game/replay_format.h"
#include "game_tickets.h"
#include "http_exchange.h"
#include "running_server.h"
#include "score_server_fixture.h"
#include "support/played_game.h"

#include <algorithm>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <soci/soci.h>
#include <string>
#include <thread>
#include <vector>

namespace vintor::server::test {
namespace {

/// The key the tests' servers sign tickets with, so that a game played once carries a ticket
/// every test's server takes.
const TicketSecret testSecret = [] {
    TicketSecret secret{};
    secret.fill(0x5a);
    return secret;
}();

/// When the played game's ticket was issued: long enough before the tests that its game, in
/// virtual time, is over by now, and soon enough that the ticket is good for the whole run.
const std::int64_t ticketIssuedMs = utcMicrosNow() / 1000 - 20 * 60 * 1000;

/// A game as the scripted player plays it from `ticket`'s seed, or from `seed` when it is given.
vintor::test::PlayStyle ticketed(const std::string& ticket, vintor::test::PlayStyle style) {
    style.seed = score_protocol::ticketSeed(ticket).value_or(style.seed);
    style.ticket = ticket;
    return style;
}

/// A game played by the scripted player from a ticket of the tests' servers, as the game would
/// send it: lost past a level-up.
const vintor::test::PlayedGame& playedGame() {
    static const vintor::test::PlayedGame game =
        vintor::test::playGames({ticketed(GameTickets(testSecret).issue(ticketIssuedMs),
                                          {.seed = 21, .shootUntilLevel = 3})})
            .back();
    return game;
}

/// A short game from a ticket of its own, for a second result that claims a ticket.
const vintor::test::PlayedGame& shortGame() {
    static const vintor::test::PlayedGame game =
        vintor::test::playGames(
            {ticketed(GameTickets(testSecret).issue(ticketIssuedMs), {.seed = 22})})
            .back();
    return game;
}

std::string bytesOf(const std::vector<std::uint8_t>& record) {
    return {record.begin(), record.end()};
}

/// The ticket a record's game started from, as the game sends it with the result.
std::string ticketOf(const vintor::test::PlayedGame& game) {
    return ReplayReader(game.record).header().ticket;
}

std::string recordBytes() {
    return bytesOf(playedGame().record);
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

/// A connection that has sent an upload's header and holds its body back.
struct HeldUpload {
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket{context};
};

std::unique_ptr<HeldUpload> holdUpload(unsigned short port, const std::string& cookie,
                                       std::size_t bytes, const std::string& from) {
    auto held = std::make_unique<HeldUpload>();
    held->socket.open(boost::asio::ip::tcp::v4());
    held->socket.bind({boost::asio::ip::make_address(from), 0});
    held->socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    const std::string header = uploadRequest(cookie, std::string(bytes, 'x'));
    boost::asio::write(held->socket, boost::asio::buffer(header.substr(0, header.size() - bytes)));
    return held;
}

class ReplayServerTest : public ScoreServerTest {
protected:
    /// The server on a database whose tickets' key is the tests'.
    RunningServer& start(int rateLimit = 0, ConnectionLimits limits = {},
                         VerifierLimits verifiers = {}) {
        plantTicketKey(keyFile(), testSecret);
        return ScoreServerTest::start(rateLimit, limits, verifiers);
    }

    /// Sets the server's clock to `sinceIssueMs` after the played game's ticket was issued.
    void setClockSinceTicket(std::int64_t sinceIssueMs) {
        clockShiftMs = ticketIssuedMs + sinceIssueMs - utcMicrosNow() / 1000;
    }

    /// Stores `game`'s result under `nameBytes` with `score`, sent with the game's ticket as the
    /// game sends it; its cookie.
    std::string storeResult(const std::string& nameBytes, int score,
                            const vintor::test::PlayedGame& game = playedGame()) {
        HttpAnswer stored =
            exchange(server->port(),
                     gameRequest(submission(nameBytes, score, game.level), {}, ticketOf(game)));
        EXPECT_EQ(stored.status, 200u) << stored.reason;
        return resultCookieOf(stored);
    }

    HttpAnswer upload(const std::string& cookie, const std::string& record,
                      const std::string& type = "application/vnd.vintor.replay") {
        HttpAnswer answer = exchange(server->port(), uploadRequest(cookie, record, type));
        EXPECT_EQ(answer.headers["cache-control"], "no-store");
        return answer;
    }

    HttpAnswer ticket() {
        return exchange(
            server->port(),
            "POST /vintor3/ticket HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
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
    EXPECT_NE(rowOf(get(everyResult).body, "other"), "");
    EXPECT_EQ(rowOf(get(everyResult).body, "other").find("✓"), std::string::npos);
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

// Catches a database of an older server whose key is not moved into the key file, so that the
// tickets it issued before no longer verify, or that is left in the database for any local user
// to read.
TEST_P(ReplayServerTest, KeyOfAnOlderDatabaseMovesToItsFileAndItsTicketsStillVerify) {
    plantKeyInDatabase(database, testSecret);
    ScoreServerTest::start();
    EXPECT_FALSE(databaseHoldsAKey(database));
    std::ifstream file(keyFile());
    std::string hex;
    file >> hex;
    std::string planted;
    for (std::size_t byte = 0; byte < testSecret.size(); ++byte) {
        planted += "5a";
    }
    EXPECT_EQ(hex, planted);
    EXPECT_EQ(upload(storeResult("moved", playedGame().score), recordBytes()).body, "verified\n");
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
    const std::string edited = storeResult("edited", shortGame().score + 1, shortGame());
    // The reason the edited game's record is refused for, stored with its verdict.
    const std::string editedRefusal = "счёт или уровень не совпадают с записью";
    EXPECT_EQ(upload(edited, bytesOf(shortGame().record)).body, "refused: " + editedRefusal + "\n");
    ASSERT_EQ(upload(verified, record).status, 200u);
    const std::string id = idOf(verified);
    const std::string forged = "vintor_result=" + id + "." + std::string(32, 'a');
    const std::string unknown = "vintor_result=999999." + std::string(32, 'a');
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
        {"twice", uploadRequest(verified, record), 409, "judged already: verified"},
        {"unknown id", uploadRequest(unknown, record), 404, "no such result"},
        {"edited twice", uploadRequest(edited, bytesOf(shortGame().record)), 409,
         "judged already: refused: " + editedRefusal},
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
        {std::stoll(idOf(edited)), "refused", "other-result"},
    };
    EXPECT_EQ(storedVerdicts(database), verdicts);
    EXPECT_EQ(rowOf(get(everyResult).body, "edited").find("✓"), std::string::npos);
}

struct ReadThroughCase {
    const char* name;
    std::string record;
    unsigned status;
    std::string body;
    std::string retryAfter;
};

// Catches a verifier queue that grows without bound instead of turning records away, and a
// padded or damaged record that waits for a verifier's re-play to be refused: with no place for
// any re-play, those are refused all the same, at once and with their own reason.
TEST_P(ReplayServerTest, ReadThroughRefusesPaddedAndDamagedRecordsWithoutAReplay) {
    start(0, {}, {.threads = 1, .mostQueued = 0});
    const std::string record = recordBytes();
    // The sound record's result claims the ticket; the others' results, stored after it, are
    // refused by their read before anyone asks whose ticket it is.
    const std::vector<ReadThroughCase> cases{
        {"sound", record, 503, "too many records are waiting to be verified\n", "5"},
        {"padded", record + std::string(512 * 1024, '\0'), 200,
         "refused: запись длиннее своей игры\n", ""},
        {"cut short", record.substr(0, record.size() - 1), 200, "refused: запись повреждена\n", ""},
    };
    for (const ReadThroughCase& c : cases) {
        HttpAnswer answer = upload(storeResult(c.name, playedGame().score), c.record);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.body) << c.name;
        EXPECT_EQ(answer.headers["retry-after"], c.retryAfter) << c.name;
    }
    std::vector<std::string> storedReasons;
    for (const StoredVerdict& verdict : storedVerdicts(database)) {
        storedReasons.push_back(verdict.reason);
    }
    EXPECT_EQ(storedReasons, (std::vector<std::string>{"past-its-game", "unreadable"}));
}

// Catches a record taken for a result other than the one stored first with its ticket: a
// record seen on its way proves the thief's result, and the owner's is lost.
TEST_P(ReplayServerTest, RecordProvesOnlyTheResultThatClaimedItsTicket) {
    start();
    const std::string owner = storeResult("owner", playedGame().score);
    const std::string thief = storeResult("thief", playedGame().score);
    EXPECT_EQ(upload(thief, recordBytes()).body, "refused: билет занят другим результатом\n");
    EXPECT_EQ(upload(owner, recordBytes()).body, "verified\n");
    // A result without a ticket, as an old game sends it, is kept and can never be proven.
    HttpAnswer old = get(submission("old", shortGame().score, shortGame().level));
    EXPECT_EQ(upload(resultCookieOf(old), bytesOf(shortGame().record)).body,
              "refused: игра без билета\n");
    EXPECT_NE(rowOf(get(everyResult).body, "old"), "");
}

// Catches a ticket that is still good after its record was refused: its game could be handed
// in again and again, each time for another result and another re-play.
TEST_P(ReplayServerTest, RefusedRecordSpendsItsTicket) {
    start();
    const std::string edited = storeResult("edited", playedGame().score + 1);
    EXPECT_EQ(upload(edited, recordBytes()).body,
              "refused: счёт или уровень не совпадают с записью\n");
    const std::string again = storeResult("again", playedGame().score);
    EXPECT_EQ(upload(again, recordBytes()).body, "refused: билет занят другим результатом\n");
    EXPECT_EQ(upload(edited, recordBytes()).status, 409u);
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

// Catches a table that lists results no game proved, links that drop the filter or the period,
// and a sender left without their row or without the reason their record was refused.
TEST_P(ReplayServerTest, TableListsProvenGamesAndTheSendersOwnRowWithItsVerdict) {
    start();
    const std::string refusedCookie = storeResult("edited", shortGame().score + 1, shortGame());
    ASSERT_EQ(upload(refusedCookie, bytesOf(shortGame().record)).status, 200u);
    const std::string cookie = storeResult("proven", playedGame().score);
    ASSERT_EQ(upload(cookie, recordBytes()).status, 200u);
    storeResult("unproven", playedGame().score + 1);
    for (const std::string query : {"", "?verified=1", "?period=day", "?verified=1&period=week"}) {
        const std::string page = get("/vintor3/index.php" + query).body;
        EXPECT_NE(rowOf(page, "proven"), "") << query;
        EXPECT_EQ(rowOf(page, "unproven"), "") << query;
        EXPECT_EQ(rowOf(page, "edited"), "") << query;
    }
    const std::string all = get("/vintor3/index.php?period=day&verified=0").body;
    EXPECT_NE(rowOf(all, "unproven"), "");
    EXPECT_NE(all.find("<a class=\"current\" href=\"?period=day\">&nbsp;все результаты&nbsp;</a>"),
              std::string::npos);
    EXPECT_NE(all.find("href=\"?period=week&amp;verified=0\""), std::string::npos);
    const std::string day = get("/vintor3/index.php?period=day").body;
    EXPECT_NE(day.find("<a href=\"?period=day&amp;verified=0\">все результаты</a>"),
              std::string::npos);
    EXPECT_NE(day.find("href=\"?period=week\""), std::string::npos);
    // The sender of the refused record sees their row below the proven ones, and why.
    const std::string own = rowOf(
        exchange(server->port(), gameRequest("/vintor3/index.php", refusedCookie)).body, "edited");
    EXPECT_NE(own.find("<tr class=\"yours\""), std::string::npos) << own;
    EXPECT_NE(own.find("&mdash;</td>"), std::string::npos) << own;
    EXPECT_NE(own.find("запись игры не принята: счёт или уровень не совпадают с записью"),
              std::string::npos)
        << own;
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

// Catches tickets refused, cached, of the wrong form or alike, a ticket path that takes other
// methods, and a game from an issued ticket that its server does not verify.
TEST_P(ReplayServerTest, IssuedTicketStartsAGameThatIsVerified) {
    start();
    // Issued long enough before the result for the game, played in virtual time, to be over.
    clockShiftMs = -20 * 60 * 1000;
    HttpAnswer issued = ticket();
    EXPECT_EQ(issued.status, 200u);
    EXPECT_EQ(issued.headers["content-type"], "text/plain");
    EXPECT_EQ(issued.headers["cache-control"], "no-store");
    const std::optional<score_protocol::TicketFields> fields =
        score_protocol::readTicket(issued.body);
    ASSERT_TRUE(fields.has_value()) << issued.body;
    EXPECT_LE(std::abs(fields->issuedMs - (utcMicrosNow() / 1000 - 20 * 60 * 1000)), 60'000);
    EXPECT_NE(ticket().body, issued.body);
    HttpAnswer fetched = get("/vintor3/ticket");
    EXPECT_EQ(fetched.status, 405u);
    EXPECT_EQ(fetched.headers["allow"], "POST");
    const vintor::test::PlayedGame game =
        vintor::test::playGames({ticketed(issued.body, {.shootUntilLevel = 2})}).back();
    clockShiftMs = 0;
    HttpAnswer stored =
        exchange(server->port(),
                 gameRequest(submission("ticketed", game.score, game.level), {}, issued.body));
    const std::string cookie = resultCookieOf(stored);
    EXPECT_EQ(upload(cookie, bytesOf(game.record)).body, "verified\n");
}

struct TicketCase {
    const char* name;
    /// The ticket and seed of a short game handed in; the played game's record when the ticket
    /// is absent.
    std::optional<std::string> ticket;
    std::uint64_t seed = 0;
    /// When the result is stored, from the played game's ticket; now when it is absent.
    std::optional<std::int64_t> storedSinceTicketMs;
    /// What the sender is told, and the refusal's name as it is stored.
    std::string refusal;
    std::string stored;
};

// Catches a record without a ticket, with a malformed or forged one or one of another server,
// one whose seed is not its ticket's, a result sooner than its game could end or later than its
// ticket lives, or a result stored after another with its ticket, taken as proof; a refusal not
// stored with its reason in the page's words; and a refused record whose cookie can be tried again.
TEST_P(ReplayServerTest, RecordIsRefusedForItsTicketAndItsCookieIsSpent) {
    start();
    TicketSecret otherSecret{};
    otherSecret.fill(0x11);
    const std::string good = GameTickets(testSecret).issue(ticketIssuedMs);
    std::string forged = good;
    forged.back() = forged.back() == '0' ? '1' : '0';
    const std::int64_t duration = playedGame().durationMs;
    ASSERT_EQ(upload(storeResult("first", playedGame().score), recordBytes()).body, "verified\n");
    const std::vector<TicketCase> cases{
        {"no ticket", "", 5, {}, "игра без билета", "no-ticket"},
        {"malformed", "1.xyz", 5, {}, "билет подделан", "forged-ticket"},
        {"forged", forged, 0, {}, "билет подделан", "forged-ticket"},
        {"another server's",
         GameTickets(otherSecret).issue(ticketIssuedMs),
         0,
         {},
         "билет подделан",
         "forged-ticket"},
        {"another seed",
         good,
         score_protocol::ticketSeed(good).value() + 1,
         {},
         "билет подделан",
         "forged-ticket"},
        {"too soon",
         {},
         0,
         duration - 6000,
         "результат пришёл раньше, чем могла закончиться игра",
         "too-soon"},
        {"expired", {}, 0, duration + 61 * 60 * 1000, "билет просрочен", "ticket-expired"},
        {"claimed by another result", {}, 0, {}, "билет занят другим результатом", "ticket-taken"},
    };
    std::vector<vintor::test::PlayStyle> shortGames;
    for (const TicketCase& c : cases) {
        const std::string ticket = c.ticket.value_or("");
        shortGames.push_back(
            {.seed = c.seed != 0 ? c.seed : score_protocol::ticketSeed(ticket).value_or(1),
             .ticket = ticket});
    }
    const std::vector<vintor::test::PlayedGame> games = vintor::test::playGames(shortGames);
    std::vector<StoredVerdict> refusals;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const TicketCase& c = cases[index];
        const vintor::test::PlayedGame& game = c.ticket ? games[index] : playedGame();
        if (c.storedSinceTicketMs) {
            setClockSinceTicket(*c.storedSinceTicketMs);
        }
        const std::string cookie = storeResult(c.name, game.score, game);
        clockShiftMs = 0;
        const std::string refused = "refused: " + c.refusal;
        EXPECT_EQ(upload(cookie, bytesOf(game.record)).body, refused + "\n") << c.name;
        const HttpAnswer again = upload(cookie, bytesOf(game.record));
        EXPECT_EQ(again.status, 409u) << c.name;
        EXPECT_EQ(again.body, "judged already: " + refused + "\n") << c.name;
        refusals.push_back({std::stoll(idOf(cookie)), "refused", c.stored});
    }
    const std::vector<StoredVerdict> stored = storedVerdicts(database);
    EXPECT_EQ(std::vector(stored.begin() + 1, stored.end()), refusals);
}

// Catches a ticket that proves two games when results sent with it reach two servers on one
// database at once: the database lets one result claim it, and the other's record is refused.
TEST_P(ReplayServerTest, TwoServersOnOneDatabaseTakeATicketOnce) {
    start();
    RunningServer other(database, 0, {}, {}, {.ticketKeyFile = keyFile()});
    const std::vector<unsigned short> ports{server->port(), other.port()};
    std::vector<HttpAnswer> results(ports.size());
    std::vector<std::thread> storers;
    for (std::size_t index = 0; index < ports.size(); ++index) {
        storers.emplace_back([&, index] {
            results[index] = test::exchange(
                ports[index],
                gameRequest(submission("twin", playedGame().score, playedGame().level), {},
                            ticketOf(playedGame())));
        });
    }
    for (std::thread& storer : storers) {
        storer.join();
    }
    std::vector<std::string> cookies;
    for (HttpAnswer& answer : results) {
        cookies.push_back(resultCookieOf(answer));
    }
    std::vector<std::string> verdicts(ports.size());
    std::vector<std::thread> senders;
    for (std::size_t index = 0; index < ports.size(); ++index) {
        senders.emplace_back([&, index] {
            verdicts[index] =
                test::exchange(ports[index], uploadRequest(cookies[index], recordBytes())).body;
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    std::ranges::sort(verdicts);
    EXPECT_EQ(verdicts, (std::vector<std::string>{"refused: билет занят другим результатом\n",
                                                  "verified\n"}));
    const std::vector<StoredVerdict> stored = storedVerdicts(database);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].verdict, stored[1].verdict);
    EXPECT_EQ(storedResults(database).size(), 2u);
    EXPECT_NE(rowOf(get("/vintor3/index.php").body, "twin").find("✓"), std::string::npos);
}

// Catches one address's slow bodies taking every place in the body budget, and records handed
// in from one address without a bound on their rate.
TEST_P(ReplayServerTest, OneAddressHasAShareOfTheBodyBudgetAndARateOfUploads) {
    const std::size_t oneRecord = recordBytes().size();
    start(1, {.bodyBytesInFlight = 4 * oneRecord, .bodyBytesPerAddress = oneRecord});
    const std::string cookie = storeResult("shared", playedGame().score);
    const auto slow = holdUpload(server->port(), cookie, oneRecord, "127.0.0.3");
    // The held header may still be on its way when the next connection is read.
    const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->bodyBytesHeld() < oneRecord && std::chrono::steady_clock::now() < by) {
        std::this_thread::yield();
    }
    HttpAnswer turnedAway =
        exchange(server->port(), uploadRequest(cookie, recordBytes()), "127.0.0.3");
    EXPECT_EQ(turnedAway.status, 503u);
    EXPECT_EQ(turnedAway.headers["retry-after"], "5");
    EXPECT_EQ(upload(cookie, recordBytes()).body, "verified\n");
    HttpAnswer tooOften = upload(cookie, recordBytes());
    EXPECT_EQ(tooOften.status, 429u);
    EXPECT_EQ(tooOften.headers["retry-after"], "60");
}

// Catches a few addresses that together take every place in the body budget: a flood of bodies
// from two addresses leaves a third, that holds none, room for its record, which is judged.
TEST_P(ReplayServerTest, FloodFromTwoAddressesLeavesAThirdItsRecord) {
    const std::size_t oneRecord = recordBytes().size();
    start(0, {.bodyBytesInFlight = 4 * oneRecord, .bodyBytesPerAddress = 2 * oneRecord});
    const std::string cookie = storeResult("third", playedGame().score);
    // Each address takes what it may until the budget turns it away: three records' worth in
    // all, the last quarter being kept.
    std::vector<std::unique_ptr<HeldUpload>> flood;
    for (const std::string from : {"127.0.0.2", "127.0.0.2", "127.0.0.3"}) {
        flood.push_back(holdUpload(server->port(), cookie, oneRecord, from));
        const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server->bodyBytesHeld() < flood.size() * oneRecord &&
               std::chrono::steady_clock::now() < by) {
            std::this_thread::yield();
        }
    }
    HttpAnswer turnedAway =
        exchange(server->port(), uploadRequest(cookie, recordBytes()), "127.0.0.3");
    EXPECT_EQ(turnedAway.status, 503u);
    EXPECT_EQ(turnedAway.headers["retry-after"], "5");
    EXPECT_EQ(exchange(server->port(), uploadRequest(cookie, recordBytes()), "127.0.0.4").body,
              "verified\n");
}

// Catches a record's body given back to the budget while it still waits for the database or a
// verifier, which lets uploads queue up without a bound on the memory they hold.
TEST_P(ReplayServerTest, BodiesWaitingForTheirVerdictCountInTheBudget) {
    if (GetParam() != Backend::postgresql) {
        GTEST_SKIP() << "a SQLite file cannot be stopped";
    }
    const std::size_t oneRecord = recordBytes().size();
    start(0, {.bodyBytesInFlight = oneRecord});
    const std::string cookie = storeResult("waiting", playedGame().score);
    {
        const std::shared_ptr<void> thaw(nullptr, [](void*) { signalPostgresql("CONT"); });
        signalPostgresql("STOP");
        EXPECT_EQ(upload(cookie, recordBytes()).status, 503u);
        // Its answer is given, but its body waits on with the read the database holds up.
        EXPECT_EQ(exchange(server->port(), uploadRequest(cookie, recordBytes()), "127.0.0.2").body,
                  "too many request bodies being read, try again later\n");
    }
    // Once the database is back, the held-up read finds the sender told to come back, and lets
    // the body go.
    const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HttpAnswer verified;
    do {
        verified = upload(cookie, recordBytes());
    } while (verified.status == 503u && std::chrono::steady_clock::now() < by);
    EXPECT_EQ(verified.body, "verified\n");
}

struct OldRefusal {
    /// The reason a server kept before reasons were kept by name: the words its page gave.
    std::string words;
    /// What the English page says of it.
    std::string english;
    /// The reason as it is kept once a server has started on the database.
    std::string stored;
};

/// Keeps a refused record for the result `id` as servers did before reasons were kept by name.
void insertOldRefusal(const std::string& database, long long id, const std::string& words) {
    soci::session session;
    connectDatabase(session, database);
    const std::string noRecord = isPostgresql(database) ? "decode('', 'hex')" : "X''";
    session << "INSERT INTO replays (result_id, verdict, reason, verified_at, record)"
               " VALUES (:id, 'refused', :words, 0, " +
                   noRecord + ")",
        soci::use(id), soci::use(words);
}

// Catches a refusal kept in words before the server kept refusals by name that reads otherwise
// once the server has started on its database: each reason the page gave says the same in
// Russian and is said in English, and words that name no refusal are kept and shown as they are.
TEST_P(ReplayServerTest, RefusalsKeptInWordsReadTheSameOnceKeptByName) {
    const std::vector<OldRefusal> cases{
        {"игра без билета", "a game without a ticket", "no-ticket"},
        {"билет подделан", "a forged ticket", "forged-ticket"},
        {"результат пришёл раньше, чем могла закончиться игра",
         "the result came before the game could have ended", "too-soon"},
        {"билет просрочен", "the ticket has expired", "ticket-expired"},
        {"билет уже использован", "the ticket was used already", "ticket-used"},
        {"запись повреждена", "the record is damaged", "unreadable"},
        {"игра шла не в реальном времени", "the game did not run in real time", "not-real-time"},
        {"реакция быстрее человеческой", "reactions faster than human", "inhuman-reaction"},
        {"счёт или уровень не совпадают с записью", "the score or level differ from the record",
         "other-result"},
        {"запись слишком долго проверять", "the record takes too long to check", "over-budget"},
        {"запись не по правилам", "запись не по правилам", "запись не по правилам"},
    };
    // The tables as a server left them before: the same, with no change to them made yet.
    {
        soci::session session;
        connectDatabase(session, database);
        prepareResultsAndReplaysTables(session, database);
        session << "DROP TABLE schema_changes";
    }
    for (std::size_t index = 0; index < cases.size(); ++index) {
        insertResult(database, "old" + std::to_string(index), 10, 1, utcMicrosNow());
    }
    std::vector<std::string> ids(cases.size());
    std::vector<StoredVerdict> expected;
    for (const StoredResult& result : storedResults(database)) {
        const std::size_t index = std::stoul(result.name.substr(3));
        ids[index] = std::to_string(result.id);
        insertOldRefusal(database, result.id, cases[index].words);
        expected.push_back({result.id, "refused", cases[index].stored});
    }
    start();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const std::string request = gameRequest(everyResult, "vintor_result=" + ids[index]);
        std::string inEnglish = request;
        inEnglish.insert(inEnglish.size() - 2, "Accept-Language: en\r\n");
        const std::string name = "old" + std::to_string(index);
        EXPECT_NE(rowOf(exchange(server->port(), request).body, name)
                      .find("запись игры не принята: " + cases[index].words + "</span>"),
                  std::string::npos)
            << name;
        EXPECT_NE(rowOf(exchange(server->port(), inEnglish).body, name)
                      .find("game record not accepted: " + cases[index].english + "</span>"),
                  std::string::npos)
            << name;
    }
    std::ranges::sort(expected, {}, &StoredVerdict::resultId);
    EXPECT_EQ(storedVerdicts(database), expected);
}

INSTANTIATE_TEST_SUITE_P(SQLite, ReplayServerTest, testing::Values(Backend::sqlite));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ReplayServerTest, testing::Values(Backend::postgresql));

} // namespace
} // namespace vintor::server::test
