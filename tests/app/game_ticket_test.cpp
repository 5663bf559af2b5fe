#include "app/main_window.h"
#include "game/replay_format.h"
#include "scores/ticket_exchange.h"
#include "support/loopback_http_server.h"

#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace vintor {
namespace {

using vintor::testing::LoopbackHttpServer;

/// Far beyond any loopback exchange.
constexpr int exchangeEndMs = 10'000;
/// A game that misses with every tick is lost long before this many.
constexpr int longestGameTicks = 10'000;
/// Empty playfield, where no ball is born while no spawner runs.
constexpr int missX = 700;
constexpr int missY = 120;
/// A token of the ticket's form, and the seed it names.
const std::string token =
    "1.000000000000002b.5eed00000000cafe.1700000000000." + std::string(64, 'c');
constexpr std::uint64_t tokenSeed = 0x5eed00000000cafe;
constexpr std::string_view ticketRequest = "POST /vintor3/ticket ";

/// Starts a game and misses until it is lost, frame tick after frame tick.
void loseAGame(MainWindow& form) {
    Game& game = form.runningGame();
    game.startGame();
    for (int tick = 0; tick < longestGameTicks && game.vars.gameMode == GameMode::playing; ++tick) {
        game.fireShot(missX, missY);
        form.frameTick();
    }
    ASSERT_EQ(game.vars.gameMode, GameMode::gameOver);
}

std::string textReply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::size_t ticketRequests(const LoopbackHttpServer& server) {
    std::size_t count = 0;
    for (const std::string& request : server.requests()) {
        count += request.starts_with(ticketRequest) ? 1 : 0;
    }
    return count;
}

struct TicketCase {
    const char* name;
    std::string reply;
    /// The token the game's record carries; empty for a game on a seed of its own.
    std::string recordedToken;
};

// Catches a game that does not start from the server's ticket or whose record lacks its token,
// one that starts from junk or a failure's body, and a next ticket not asked for once a game is
// lost.
TEST(GameTickets, TheNextGameStartsFromTheServersTicketElseFromASeedOfItsOwn) {
    const TicketCase cases[] = {
        {"ticket", textReply("200 OK", token), token},
        {"failure", textReply("503 Service Unavailable", token), ""},
        {"junk", textReply("200 OK", "junk"), ""},
    };
    for (const TicketCase& c : cases) {
        LoopbackHttpServer server;
        server.route(std::string(ticketRequest), LoopbackHttpServer::answer(c.reply));
        qputenv("VINTOR_SCORE_SERVER", QByteArray::fromStdString(server.base()));
        MainWindow form;
        TicketExchange& tickets = form.scoreBoard().ticketExchange();
        QSignalSpy issued(&tickets, &TicketExchange::issued);
        QSignalSpy notIssued(&tickets, &TicketExchange::notIssued);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return issued.count() + notIssued.count() == 1; }, exchangeEndMs))
            << c.name;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << c.name;

        ASSERT_NO_FATAL_FAILURE(loseAGame(form)) << c.name;

        ReplayReader record(form.runningGame().lastRecord());
        ASSERT_EQ(record.failure(), "") << c.name;
        EXPECT_EQ(record.header().ticket, c.recordedToken) << c.name;
        EXPECT_EQ(record.header().seed == tokenSeed, !c.recordedToken.empty()) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticketRequests(server) == 2; }, exchangeEndMs))
            << c.name << ": no ticket asked for after the game";
        qunsetenv("VINTOR_SCORE_SERVER");
    }
}

} // namespace
} // namespace vintor
