#include "game/replay_player.h"
#include "game_screens.h"
#include "support/game_mode_printing.h"
#include "support/loopback_http_server.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vintor::e2e {
namespace {

using vintor::testing::LoopbackHttpServer;

constexpr milliseconds requestTimeout{10000};

/// A table page that paints the whole view in one colour, easy to tell from the playfield.
const std::string greenPage = "<html><body bgcolor=\"#00c000\"><p>&nbsp;</p></body></html>";

/// The start of a ticket request, which this server refuses: these games play on seeds of their
/// own.
const std::string ticketRequest = "POST /vintor3/ticket ";

/// A server for the program whose queued replies go to the table, the results and the records.
void refuseTickets(LoopbackHttpServer& server) {
    server.route(ticketRequest,
                 LoopbackHttpServer::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
}

/// Every request but those for tickets, as they arrived.
std::vector<std::string> requestsButTickets(const LoopbackHttpServer& server) {
    std::vector<std::string> requests = server.requests();
    std::erase_if(requests,
                  [](const std::string& request) { return request.starts_with(ticketRequest); });
    return requests;
}

bool receivedButTickets(const LoopbackHttpServer& server, std::size_t count) {
    return waitUntil([&] { return requestsButTickets(server).size() >= count; }, requestTimeout);
}

bool tableShown(Screen& screen, WindowId window) {
    const Rgb pixel = screen.grabPixel(window, openBackground.first, openBackground.second);
    return pixel == Rgb{0, 0xc0, 0};
}

// Catches a send item that does not open the form, a name field that keeps its prompt, Enter
// that does not send, a request with other bytes than agreed, a table not fetched again after
// the send, a record that does not follow a stored result or is not the record of the game lost,
// and an OK button that does not close the panel.
TEST(WholeProgram, SendsTheResultByNameWithItsRecordAndShowsTheTableAgain) {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page(greenPage));
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 200 OK\r\nSet-Cookie: vintor_result=42; Path=/vintor3\r\nContent-Length: "
        "0\r\n\r\n"));
    server.queue(LoopbackHttpServer::page(greenPage));
    refuseTickets(server);
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb", "VINTOR_SCORE_SERVER=" + server.base()});
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    ASSERT_TRUE(receivedButTickets(server, 1)) << "the table was not loaded";
    ASSERT_TRUE(waitUntil([&] { return firstFrameShown(screen, *window); }, menuTimeout));
    ASSERT_FALSE(tableShown(screen, *window)) << "the table shows before it is asked for";

    ASSERT_TRUE(playToResultPanel(screen, *window)) << "the game did not end in a result panel";
    click(screen, *window, sendPress);
    ASSERT_TRUE(waitUntil([&] { return tableShown(screen, *window); }, panelTimeout))
        << "the send item did not open the table";
    click(screen, *window, nameField);
    screen.typeText("player7");
    screen.pressKey("Return");

    ASSERT_TRUE(receivedButTickets(server, 4)) << "no send, record or fresh table";
    const std::vector<std::string> requests = requestsButTickets(server);
    EXPECT_EQ(requests[1],
              server.resultRequest("/vintor3/vintorik3.php?name=player7&score=0&level=1"));
    EXPECT_NE(std::find_if(requests.begin() + 2, requests.end(),
                           [](const std::string& request) {
                               return request.starts_with("GET /vintor3/index.php HTTP/1.1\r\n");
                           }),
              requests.end());
    const auto upload = std::find_if(requests.begin() + 2, requests.end(), [](const auto& request) {
        return request.starts_with("POST /vintor3/replay HTTP/1.1\r\n");
    });
    ASSERT_NE(upload, requests.end()) << "no record followed the result";
    EXPECT_NE(upload->find("\r\nCookie: vintor_result=42\r\n"), std::string::npos) << *upload;
    const std::string body = upload->substr(upload->find("\r\n\r\n") + 4);
    const std::vector<std::uint8_t> record(body.begin(), body.end());
    ReplayPlayer replayed(record);
    replayed.playUntil(replayed.durationMs());
    EXPECT_EQ(replayed.failure(), "");
    EXPECT_EQ(replayed.game().vars.gameMode, GameMode::gameOver);
    EXPECT_EQ(replayed.game().vars.score, 0);
    EXPECT_EQ(replayed.game().vars.level, 1);

    closeTableAndExit(screen, *window, vintor, [&] { return tableShown(screen, *window); });
}

/// The loudspeaker icon in the strip below the table, which the pointer still reaches.
constexpr std::pair soundIcon{45, 580};

/// The icon's pixels, every other one, row by row.
std::vector<Rgb> soundIconPixels(Screen& screen, WindowId window) {
    std::vector<Rgb> pixels;
    for (int y = 566; y < 596; y += 2) {
        for (int x = 20; x < 71; x += 2) {
            pixels.push_back(screen.grabPixel(window, x, y));
        }
    }
    return pixels;
}

// Catches a send that holds the window thread: while the server takes seconds over its status
// line, the window must still answer the pointer and paint (the loudspeaker icon changes), and
// the send must still end in the table.
TEST(WholeProgram, WindowStaysAliveWhileTheServerTricklesItsAnswer) {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page(greenPage));
    server.queue({LoopbackHttpServer::Trickle{"HTTP/1.1 200 OK\r\n\r\n", milliseconds(400)}});
    server.queue(LoopbackHttpServer::page(greenPage));
    refuseTickets(server);
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb", "VINTOR_SCORE_SERVER=" + server.base()});
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    ASSERT_TRUE(waitUntil([&] { return firstFrameShown(screen, *window); }, menuTimeout));
    ASSERT_TRUE(playToResultPanel(screen, *window)) << "the game did not end in a result panel";
    click(screen, *window, sendPress);
    ASSERT_TRUE(waitUntil([&] { return tableShown(screen, *window); }, panelTimeout));
    click(screen, *window, nameField);
    screen.typeText("player7");
    screen.pressKey("Return");
    ASSERT_TRUE(receivedButTickets(server, 2)) << "no send";

    const std::vector<Rgb> before = soundIconPixels(screen, *window);
    click(screen, *window, soundIcon);
    EXPECT_TRUE(waitUntil([&] { return soundIconPixels(screen, *window) != before; }, panelTimeout))
        << "the window did not repaint while the send was under way";
    EXPECT_EQ(requestsButTickets(server).size(), 2u)
        << "the answer came before the window was tried";

    ASSERT_TRUE(receivedButTickets(server, 3)) << "no fresh table after the send";
    closeTableAndExit(screen, *window, vintor, [&] { return tableShown(screen, *window); });
}

} // namespace
} // namespace vintor::e2e
