#include "game_screens.h"
#include "support/loopback_http_server.h"
#include "support/played_game.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace vintor::e2e {
namespace {

using vintor::testing::LoopbackHttpServer;

constexpr milliseconds requestTimeout{10000};
/// The middle of the "Рекорды" item of the title menu.
constexpr std::pair recordsPress{400, 365};

/// A table page that paints the whole view in one colour, easy to tell from the playfield, with
/// a large "✓" link to a record at its top middle.
const std::string greenPage =
    "<html><body bgcolor=\"#00c000\"><p align=\"center\" style=\"font-size: 48px\">"
    "<a href=\"/vintor3/replay/1\">✓✓✓</a></p></body></html>";
/// Where that link lies in the view.
constexpr std::pair recordLink{400, 40};
/// The background of the game's own notices, in the table's place or over it.
constexpr Rgb noticeBackground{0xff, 0xa9, 0x04};
/// Inside the bar of a notice over the table, clear of its edge and its centred text.
constexpr std::pair noticeBarInside{5, 5};

const std::string ticketRequest = "POST /vintor3/ticket ";

bool viewShows(Screen& screen, WindowId window, Rgb colour) {
    return screen.grabPixel(window, openBackground.first, openBackground.second) == colour;
}

bool tableShown(Screen& screen, WindowId window) {
    return viewShows(screen, window, {0, 0xc0, 0});
}

/// The program pointed at `server`, which refuses tickets; its window found and drawing.
class ProgramAgainst : public ::testing::Test {
protected:
    void start() {
        server.route(ticketRequest, LoopbackHttpServer::answer(
                                        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        vintor.emplace(
            VINTOR_PROGRAM,
            std::vector<std::string>{"QT_QPA_PLATFORM=xcb", "VINTOR_SCORE_SERVER=" + server.base()},
            errorLog.toStdString());
        const std::optional<WindowId> found = screen.findWindow("Vintor 3.0", windowTimeout);
        ASSERT_TRUE(found.has_value()) << "no window titled Vintor 3.0";
        window = *found;
        ASSERT_TRUE(waitUntil([&] { return firstFrameShown(screen, window); }, menuTimeout));
    }

    /// OK closes the table opened from the title menu, and the Exit item ends the program.
    void closeToTitleAndExit() {
        click(screen, window, okButton);
        EXPECT_TRUE(waitUntil([&] { return hasInk(screen, window, startItem); }, panelTimeout))
            << "the window does not answer or the table does not close";
        click(screen, window, exitPress);
        EXPECT_EQ(vintor->waitForExit(exitTimeout), std::optional<int>(0));
    }

    /// The requests for the table and its records, as they arrived.
    std::vector<std::string> tableRequests() const {
        std::vector<std::string> lines = server.requestLines();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("POST"); });
        return lines;
    }

    /// Whether the program has written `words` to standard error.
    bool said(const QString& words) const {
        QFile log(errorLog);
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(words);
    }

    LoopbackHttpServer server;
    QTemporaryDir folder;
    const QString errorLog = folder.filePath(QStringLiteral("stderr.txt"));
    std::optional<Program> vintor;
    Screen screen;
    WindowId window{};
};

// Catches a record that holds the window: one lost game followed by a storm of shots, served
// behind a "✓", once froze the window for minutes. It must be refused in a notice over the table,
// which stays, while the window answers, and OK must bring back the title screen.
TEST_F(ProgramAgainst, AShotStormRecordIsRefusedAndTheWindowAnswers) {
    test::PlayStyle style;
    style.missEveryMs = 100;
    const std::vector<std::uint8_t> storm =
        test::withShotStorm(test::playGames({style}).front().record, 150'000);
    server.queue(LoopbackHttpServer::page(greenPage));
    server.queue(LoopbackHttpServer::page(greenPage));
    server.queue(LoopbackHttpServer::page(std::string(storm.begin(), storm.end()),
                                          "application/vnd.vintor.replay"));
    ASSERT_NO_FATAL_FAILURE(start());
    click(screen, window, recordsPress);
    ASSERT_TRUE(waitUntil([&] { return tableShown(screen, window); }, panelTimeout));

    click(screen, window, recordLink);
    EXPECT_TRUE(
        waitUntil([&] { return said(QStringLiteral("cannot be played back")); }, requestTimeout))
        << "the record is not refused";
    // The playfield's orange shows through while the record is checked with the table put
    // away: only the table back under the notice's bar tells the refusal is said over it.
    EXPECT_TRUE(waitUntil(
        [&] {
            return tableShown(screen, window) &&
                   screen.grabPixel(window, noticeBarInside.first, noticeBarInside.second) ==
                       noticeBackground;
        },
        requestTimeout))
        << "the refused record is not said over the table, which stays";
    EXPECT_EQ(tableRequests().back(), "GET /vintor3/replay/1 HTTP/1.1");
    screen.pressKey("Escape");
    closeToTitleAndExit();
}

// Catches a redirect on the start-up load that makes another server the table's: every later
// load went there.
TEST_F(ProgramAgainst, ARedirectAtStartUpLeavesTheTableOnTheConfiguredServer) {
    LoopbackHttpServer elsewhere;
    elsewhere.queue(LoopbackHttpServer::page(greenPage));
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.base() +
                                            "/vintor3/index.php\r\nContent-Length: 0\r\n\r\n"));
    server.queue(LoopbackHttpServer::page(greenPage));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitUntil([&] { return tableRequests().size() == 1; }, requestTimeout));

    click(screen, window, recordsPress);

    ASSERT_TRUE(waitUntil([&] { return tableShown(screen, window); }, panelTimeout))
        << "the table did not show after the redirect";
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{"GET /vintor3/index.php HTTP/1.1",
                                                         "GET /vintor3/index.php HTTP/1.1"}));
    EXPECT_TRUE(elsewhere.requests().empty());
    closeToTitleAndExit();
}

/// Our server's limit on a request's header: more, and it answers 431.
constexpr std::size_t serverHeaderLimit = 8 * 1024;

/// The reply to a record that sets a cookie of 10 KB, a binary one and 300 more.
std::string junkCookieReply() {
    std::string reply = "HTTP/1.1 200 OK\r\nSet-Cookie: big=" + std::string(10'000, 'x') +
                        "\r\nSet-Cookie: bin=\x01\x02\xff\xfe\r\n";
    for (int i = 0; i < 300; ++i) {
        reply += "Set-Cookie: c" + std::to_string(i) + "=" + std::string(20, 'v') + "\r\n";
    }
    return reply + "Content-Length: 0\r\n\r\n";
}

// Catches cookies of a record's reply kept without bound: every later request then carried tens
// of kilobytes of Cookie, and our server refused every table load after it.
TEST_F(ProgramAgainst, JunkCookiesOfARecordsReplyLeaveTheNextTableLoadWithinBounds) {
    server.queue(LoopbackHttpServer::page(greenPage));
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 200 OK\r\nSet-Cookie: vintor_result=42; Path=/vintor3\r\nContent-Length: "
        "0\r\n\r\n"));
    server.route("POST /vintor3/replay ", LoopbackHttpServer::answer(junkCookieReply()));
    for (int load = 0; load < 3; ++load) {
        server.queue(LoopbackHttpServer::page(greenPage));
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(playToResultPanel(screen, window)) << "the game did not end in a result panel";
    click(screen, window, sendPress);
    ASSERT_TRUE(waitUntil([&] { return tableShown(screen, window); }, panelTimeout));
    click(screen, window, nameField);
    screen.typeText("player7");
    screen.pressKey("Return");
    // The table after the send, the record, and the table again once the record is in.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> requests = server.requests();
            const auto upload = std::ranges::find_if(requests, [](const std::string& request) {
                return request.starts_with("POST /vintor3/replay ");
            });
            return upload != requests.end() &&
                   std::any_of(upload + 1, requests.end(), [](const std::string& request) {
                       return request.starts_with("GET /vintor3/index.php ");
                   });
        },
        requestTimeout))
        << "no table load after the record";
    const std::string lastLoad = server.requests().back();
    EXPECT_LT(lastLoad.size(), serverHeaderLimit) << lastLoad.substr(0, 300);
    EXPECT_EQ(lastLoad.find("big="), std::string::npos);
    EXPECT_EQ(lastLoad.find("bin="), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return tableShown(screen, window); }, panelTimeout));
    closeTableAndExit(screen, window, *vintor, [&] { return tableShown(screen, window); });
}

} // namespace
} // namespace vintor::e2e
