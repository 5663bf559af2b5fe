#include "game_screens.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace vintor::e2e {
namespace {

constexpr milliseconds serverTimeout{30000};
constexpr milliseconds sendTimeout{30000};
/// The high-score page's background, and that of the table row holding the newest result.
constexpr Rgb pageBackground{0xf7, 0xa2, 0x3b};
constexpr Rgb newestRow{0xb9, 0xf0, 0xa0};
/// The page view's rows, down the middle of the table.
constexpr int tableMiddle = 400;
constexpr int pageBottom = 473;

/// A port on the loopback interface that nothing listens on right now.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

bool accepting(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

std::string contentsOf(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool pageOpen(Screen& screen, WindowId window) {
    return screen.grabPixel(window, openBackground.first, openBackground.second) == pageBackground;
}

/// Whether the page view shows this colour down the middle of the table.
bool pageShows(Screen& screen, WindowId window, Rgb colour) {
    for (int y = 0; y < pageBottom; ++y) {
        if (screen.grabPixel(window, tableMiddle, y) == colour) {
            return true;
        }
    }
    return false;
}

// Catches a game and a score server that do not understand each other: a result the server
// refuses or never stores, or a table that does not show it once it is sent.
TEST(WholeProgram, SendsAResultToTheScoreServerWhosePageThenShowsIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string serverLog = folder.filePath(QStringLiteral("server.log")).toStdString();
    const int port = freePort();
    Program server(VINTOR_SCORES, {}, serverLog,
                   {"--listen", "127.0.0.1:" + std::to_string(port), "--db",
                    folder.filePath(QStringLiteral("scores.db")).toStdString()});
    ASSERT_TRUE(waitUntil([&] { return accepting(port); }, serverTimeout))
        << "the score server did not start:\n"
        << contentsOf(serverLog);

    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb", "VINTOR_SCORE_SERVER=http://127.0.0.1:" +
                                                               std::to_string(port)});
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    ASSERT_TRUE(playToResultPanel(screen, *window)) << "the game did not end in a result panel";
    click(screen, *window, sendPress);
    ASSERT_TRUE(waitUntil([&] { return pageOpen(screen, *window); }, panelTimeout))
        << "the send item did not open the table";
    EXPECT_FALSE(pageShows(screen, *window, newestRow)) << "a newest result before any was sent";
    click(screen, *window, nameField);
    screen.typeText("serverplayer");
    screen.pressKey("Return");

    EXPECT_TRUE(waitUntil([&] { return pageShows(screen, *window, newestRow); }, sendTimeout))
        << "the table does not show the result sent";
    const std::string log = contentsOf(serverLog);
    EXPECT_NE(log.find("/vintor3/vintorik3.php?name=serverplayer&score=0&level=1 200"),
              std::string::npos)
        << log;
    closeTableAndExit(screen, *window, vintor,
                      [&] { return pageShows(screen, *window, newestRow); });
}

} // namespace
} // namespace vintor::e2e
