#include "game_screens.h"

#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace vintor::e2e {
namespace {

constexpr milliseconds serverTimeout{30000};
constexpr milliseconds sendTimeout{30000};
/// A record is fetched and handed to the playfield within this of a click on its link.
constexpr milliseconds recordTimeout{2000};
/// The high-score page's background, and that of the table row holding the newest result.
constexpr Rgb pageBackground{0xf7, 0xa2, 0x3b};
constexpr Rgb newestRow{0xb9, 0xf0, 0xa0};
/// The page view's rows, down the middle of the table.
constexpr int tableMiddle = 400;
constexpr int pageBottom = 473;
/// The table's last column, which holds the "✓" of verified results, drawn as a link in the
/// page's dark green: every channel of its ink darker than these.
constexpr int verifiedColumnLeft = 700;
constexpr int verifiedColumnRight = 800;
constexpr Rgb linkInkAtMost{100, 150, 100};
/// Around a watched game's caption, centred at the top of the field.
constexpr int captionLeft = 330;
constexpr int captionRight = 470;
constexpr int captionTop = 18;
constexpr int captionBottom = 40;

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

/// The score server on a free loopback port over a database in a folder of its own, and the
/// game pointed at it, its window found.
class GameAndScoreServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        server.emplace(
            VINTOR_SCORES, std::vector<std::string>{}, serverLog,
            std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(port), "--db",
                                     folder.filePath(QStringLiteral("scores.db")).toStdString()});
        ASSERT_TRUE(waitUntil([&] { return accepting(port); }, serverTimeout))
            << "the score server did not start:\n"
            << contentsOf(serverLog);
        vintor.emplace(VINTOR_PROGRAM,
                       std::vector<std::string>{
                           "QT_QPA_PLATFORM=xcb", "QT_LOGGING_RULES=vintor.scores.debug=true",
                           "VINTOR_SCORE_SERVER=http://127.0.0.1:" + std::to_string(port)},
                       gameLog);
        const std::optional<WindowId> found = screen.findWindow("Vintor 3.0", windowTimeout);
        ASSERT_TRUE(found.has_value()) << "no window titled Vintor 3.0";
        window = *found;
    }

    /// Plays a game to its loss, opens the send form and sends it under `name`; the table shows
    /// the result when this returns, unless a failure was recorded.
    void playAndSend(const std::string& name) {
        ASSERT_TRUE(playToResultPanel(screen, window)) << "the game did not end in a result panel";
        ASSERT_NO_FATAL_FAILURE(sendFromResultPanel(name));
    }

    /// Opens the send form of the result panel and sends the result under `name`; the table
    /// shows it when this returns, unless a failure was recorded.
    void sendFromResultPanel(const std::string& name) {
        click(screen, window, sendPress);
        ASSERT_TRUE(waitUntil([&] { return pageOpen(screen, window); }, panelTimeout))
            << "the send item did not open the table";
        EXPECT_FALSE(pageShows(screen, window, newestRow)) << "a newest result before any was sent";
        click(screen, window, nameField);
        screen.typeText(name);
        screen.pressKey("Return");
        ASSERT_TRUE(waitUntil([&] { return pageShows(screen, window, newestRow); }, sendTimeout))
            << "the table does not show the result sent";
    }

    QTemporaryDir folder;
    const std::string serverLog = folder.filePath(QStringLiteral("server.log")).toStdString();
    /// The game's standard error, which tells each ticket that comes.
    const std::string gameLog = folder.filePath(QStringLiteral("game.log")).toStdString();
    const int port = freePort();
    std::optional<Program> server;
    std::optional<Program> vintor;
    Screen screen;
    WindowId window{};
};

/// The middle of the "✓" the newest row of the table shows, drawn as a link; none when it
/// shows none. A glyph's edge may lie outside the link's box; its middle does not.
std::optional<std::pair<int, int>> verifiedMark(Screen& screen, WindowId window) {
    int left = verifiedColumnRight;
    int right = verifiedColumnLeft;
    int top = pageBottom;
    int bottom = 0;
    for (int y = 0; y < pageBottom; ++y) {
        if (screen.grabPixel(window, tableMiddle, y) != newestRow) {
            continue;
        }
        for (int x = verifiedColumnLeft; x < verifiedColumnRight; ++x) {
            const Rgb pixel = screen.grabPixel(window, x, y);
            if (pixel.red <= linkInkAtMost.red && pixel.green <= linkInkAtMost.green &&
                pixel.blue <= linkInkAtMost.blue) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (left > right) {
        return std::nullopt;
    }
    return std::pair{(left + right) / 2, (top + bottom) / 2};
}

/// Both cores of the machine kept busy, as long as this lives.
class BusyCores {
public:
    BusyCores() {
        for (std::optional<Program>& spinner : spinners) {
            spinner.emplace("/bin/sh", std::vector<std::string>{}, std::string(),
                            std::vector<std::string>{"-c", "while :; do :; done"});
        }
    }

private:
    std::array<std::optional<Program>, 2> spinners;
};

/// Whether the game's log says that it holds a ticket for its next game.
bool ticketHeld(const std::string& gameLog) {
    return contentsOf(gameLog).find("a game ticket came") != std::string::npos;
}

/// Whether a watched game's caption shows over the top of the field.
bool captionShown(Screen& screen, WindowId window) {
    for (int y = captionTop; y < captionBottom; ++y) {
        if (hasInk(screen, window, {captionLeft, captionRight, y})) {
            return true;
        }
    }
    return false;
}

// Catches a game and a score server that do not understand each other: a result the server
// refuses or never stores, or a table that does not show it once it is sent.
TEST_F(GameAndScoreServer, SendsAResultToTheScoreServerWhosePageThenShowsIt) {
    ASSERT_NO_FATAL_FAILURE(playAndSend("serverplayer"));
    const std::string log = contentsOf(serverLog);
    EXPECT_NE(log.find("/vintor3/vintorik3.php?name=serverplayer&score=0&level=1 200"),
              std::string::npos)
        << log;
    closeTableAndExit(screen, window, *vintor,
                      [&] { return pageShows(screen, window, newestRow); });
}

// Catches a game that does not start from the server's ticket, a record that does not reach the
// server, does not re-play there to the result sent (on a machine whose cores are busy while it
// is played), is not marked on the table, or cannot be watched from it: the player's own game
// comes back verified, plays back under their name, and Esc leads to the title screen.
TEST_F(GameAndScoreServer, VerifiesTheGameSentAndPlaysItBackFromTheTable) {
    ASSERT_TRUE(waitUntil([&] { return ticketHeld(gameLog); }, serverTimeout))
        << "the game holds no ticket from the server:\n"
        << contentsOf(gameLog) << contentsOf(serverLog);
    {
        const BusyCores busy;
        ASSERT_TRUE(playToResultPanel(screen, window)) << "the game did not end in a result panel";
    }
    ASSERT_NO_FATAL_FAILURE(sendFromResultPanel("watchedplayer"));
    EXPECT_TRUE(waitUntil([&] { return verifiedMark(screen, window).has_value(); }, sendTimeout))
        << "the table does not mark the result verified:\n"
        << contentsOf(serverLog) << contentsOf(gameLog);
    // The table is fetched once more when the server has the record, and a click on it while it
    // is being fetched meets the loading notice; a player clicks the "✓" again, and so does this.
    EXPECT_TRUE(waitUntil(
        [&] {
            if (const auto tick = verifiedMark(screen, window)) {
                click(screen, window, *tick);
            }
            return waitUntil([&] { return !pageOpen(screen, window); }, recordTimeout) &&
                   captionShown(screen, window);
        },
        sendTimeout))
        << "the game is not played back under its player's name:\n"
        << contentsOf(serverLog);
    screen.pressKey("Escape");
    EXPECT_TRUE(waitUntil([&] { return hasInk(screen, window, startItem); }, panelTimeout))
        << "Esc does not end the playback on the title screen";
    EXPECT_FALSE(captionShown(screen, window)) << "the caption outlives the playback";
    click(screen, window, exitPress);
    EXPECT_EQ(vintor->waitForExit(exitTimeout), std::optional<int>(0));
}

} // namespace
} // namespace vintor::e2e
