#include "protocol/score_protocol.h"
#include "scores/bounded_cookie_jar.h"
#include "scores/name_field.h"
#include "scores/replay_exchange.h"
#include "scores/score_board.h"
#include "scores/score_page_view.h"
#include "support/loopback_http_server.h"

#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <unistd.h>

namespace vintor {
namespace {

using testing::LoopbackHttpServer;
using namespace std::chrono_literals;
using Reply = LoopbackHttpServer::Reply;

/// A game's record, with the bytes a careless copy loses: NUL, CR LF and high bytes.
const std::vector<std::uint8_t> gameRecord{1, 0, 0x0D, 0x0A, 0xFF, 0x80, 7};

/// The reply that serves `gameRecord` as Пётр's.
Reply servedRecord() {
    return LoopbackHttpServer::page(std::string(gameRecord.begin(), gameRecord.end()),
                                    "application/vnd.vintor.replay",
                                    "Vintor-Player: %D0%9F%D1%91%D1%82%D1%80\r\n");
}

/// The reply of a server that stored the result and names it in a cookie.
const std::string storedAndNamed =
    "HTTP/1.1 200 OK\r\nSet-Cookie: vintor_result=42; Path=/vintor3; "
    "HttpOnly; SameSite=Lax\r\nContent-Length: 0\r\n\r\n";

/// Which parts of the panel are visible: the page, the name field, the send and OK buttons.
struct PanelState {
    bool page;
    bool name;
    bool send;
    bool ok;
    bool operator==(const PanelState&) const = default;
};
constexpr PanelState closed{false, false, false, false};
constexpr PanelState reading{true, false, false, true};
constexpr PanelState sending{true, true, true, false};

void PrintTo(const PanelState& state, std::ostream* out) {
    *out << "{page " << state.page << ", name " << state.name << ", send " << state.send << ", ok "
         << state.ok << "}";
}

/// A board in a window of its own, pointed at a loopback server whose start-up page has loaded.
class ScoreBoardTest : public ::testing::Test {
protected:
    ScoreBoardTest() {
        qputenv("VINTOR_SCORE_SERVER", QByteArray::fromStdString(server.base()));
        server.queue(LoopbackHttpServer::page("<p>Таблица</p>"));
        board.loadScorePage();
        EXPECT_TRUE(pageShown.wait(5000)) << "the start-up page did not load";
    }
    ~ScoreBoardTest() override { qunsetenv("VINTOR_SCORE_SERVER"); }

    /// Opens the send form with the board's result and `gameRecord`, types `name` and sends it.
    void sendAs(const QString& name, std::vector<std::uint8_t> record = gameRecord) {
        board.openSendForm(1234, 7, std::move(record));
        board.nameField().setText(name);
        board.sendResult();
    }
    /// Waits until the send has ended one way or the other.
    bool sendEnded() {
        return QTest::qWaitFor([&] { return sent.count() + failed.count() > 0; }, 10'000);
    }

    PanelState state() {
        return {!board.scorePage().isHidden(), !board.nameField().isHidden(),
                !board.sendButton().isHidden(), !board.okButton().isHidden()};
    }
    std::size_t requestCount() const { return server.requests().size(); }

    LoopbackHttpServer server;
    QWidget window;
    ScoreBoard board{window, ExchangeLimits{2000ms, 3000ms}};
    QSignalSpy pageShown{&board.scorePage(), &ScorePageView::pageShown};
    QSignalSpy sent{&board, &ScoreBoard::resultSent};
    QSignalSpy failed{&board, &ScoreBoard::sendFailed};
};

// Catches a start-up that shows the panel or fetches anything but the table's page.
TEST_F(ScoreBoardTest, StartUpLoadsTheTableIntoTheHiddenView) {
    EXPECT_EQ(state(), closed);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(server.requestLines()[0], "GET /vintor3/index.php HTTP/1.1");
}

// Catches a Records item that shows a stale table, and an OK button that leaves part of the
// panel over the playfield.
TEST_F(ScoreBoardTest, RecordsShowsTheTableWithOkAndFetchesItEveryTime) {
    for (std::size_t opening = 1; opening <= 2; ++opening) {
        board.openScorePage();
        EXPECT_EQ(state(), reading);
        ASSERT_TRUE(pageShown.wait(5000));
        EXPECT_EQ(requestCount(), 1 + opening);
        board.okButton().click();
        EXPECT_EQ(state(), closed);
    }
}

// Catches a send form that fetches the page, loses the name or is shown with the OK button.
TEST_F(ScoreBoardTest, SendFormShowsTheTableAsLastLoadedWithTheNameKept) {
    board.nameField().setText(QStringLiteral("Player"));
    board.openSendForm(1234, 7, gameRecord);
    EXPECT_EQ(state(), sending);
    EXPECT_EQ(board.nameField().text(), QStringLiteral("Player"));
    EXPECT_FALSE(server.waitForRequests(2, 300ms));
}

// Catches the prompt or an empty name being sent.
TEST_F(ScoreBoardTest, PromptOrEmptyNameSendsNothing) {
    board.openSendForm(1234, 7, gameRecord);
    board.sendResult();
    board.nameField().clear();
    board.sendResult();
    EXPECT_FALSE(server.waitForRequests(2, 300ms));
    EXPECT_EQ(state(), sending);
    EXPECT_EQ(sent.count() + failed.count(), 0);
}

// Catches a request with other bytes than the agreed ones, a backslash or delimiter that
// reaches the server as itself, and a success that does not turn the form into the table.
TEST_F(ScoreBoardTest, SuccessfulSendReloadsTheTableAndMarksTheResultSent) {
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    server.queue(LoopbackHttpServer::page("<p>Новая таблица</p>"));
    sendAs(QStringLiteral("A\\b&c"));

    ASSERT_TRUE(sendEnded());
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(state(), reading);
    ASSERT_TRUE(pageShown.wait(5000));
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1],
              server.resultRequest("/vintor3/vintorik3.php?name=A%2Fb%26c&score=1234&level=7"));
    EXPECT_EQ(server.requestLines()[2], "GET /vintor3/index.php HTTP/1.1");
    EXPECT_TRUE(board.scorePage().toPlainText().contains(QStringLiteral("Новая таблица")));
}

// Catches a failed send that closes the form, reloads the page or marks the result sent.
TEST_F(ScoreBoardTest, FailedSendReportsTheStatusLineAndChangesNothing) {
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    sendAs(QStringLiteral("Player"));
    ASSERT_TRUE(sendEnded());
    EXPECT_EQ(sent.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.front().front().toString(), QStringLiteral("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(state(), sending);
    EXPECT_TRUE(board.nameField().isEnabled());
    EXPECT_TRUE(board.sendButton().isEnabled());
    EXPECT_EQ(board.nameField().text(), QStringLiteral("Player"));
    EXPECT_FALSE(server.waitForRequests(3, 300ms)) << "the page was fetched after a failure";
}

// Catches an unusable address that reaches a request instead of the error box.
TEST_F(ScoreBoardTest, UnusableAddressIsRefusedAtSendTime) {
    qputenv("VINTOR_SCORE_SERVER", "http://127.0.0.1/somewhere");
    sendAs(QStringLiteral("Player"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(
        failed.front().front().toString().contains(QStringLiteral("http://127.0.0.1/somewhere")));
    EXPECT_EQ(state(), sending);
    EXPECT_TRUE(board.sendButton().isEnabled());
    EXPECT_FALSE(server.waitForRequests(2, 300ms));
}

// Catches an unusable address at start-up that is fetched anyway or leaves the view blank.
TEST(ScoreBoardStartUp, UnusableAddressShowsWhyTheTableIsMissing) {
    qputenv("VINTOR_SCORE_SERVER", "ftp://127.0.0.1");
    QWidget window;
    ScoreBoard board(window);
    board.loadScorePage();
    qunsetenv("VINTOR_SCORE_SERVER");
    const QString shown = board.scorePage().toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Таблица рекордов недоступна")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ftp://127.0.0.1"))) << shown.toStdString();
    EXPECT_TRUE(board.scorePage().address().isEmpty());
}

// Catches a form that can be used again while a send is under way (a second press sends the
// result twice), and a send that leaves the form disabled once the server has answered.
TEST_F(ScoreBoardTest, FormIsDisabledWhileTheSendIsUnderWay) {
    server.queue({LoopbackHttpServer::Pause{300ms},
                  LoopbackHttpServer::Send{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    server.queue(LoopbackHttpServer::page("<p>Новая таблица</p>"));
    sendAs(QStringLiteral("Player"));
    EXPECT_FALSE(board.nameField().isEnabled());
    EXPECT_FALSE(board.sendButton().isEnabled());
    board.sendResult();
    emit board.nameField().returnPressed();

    ASSERT_TRUE(sendEnded());
    ASSERT_TRUE(pageShown.wait(5000));
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(server.requests().size(), 3u) << "the result went out more than once";
    EXPECT_TRUE(board.nameField().isEnabled());
    EXPECT_TRUE(board.sendButton().isEnabled());
}

// Catches a page view with a cookie jar of its own: the table must see the cookie that names
// the result just stored, so it can show it.
TEST_F(ScoreBoardTest, TableReloadCarriesTheCookieTheSendReceived) {
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 200 OK\r\nSet-Cookie: vintor_result=42; Path=/vintor3; HttpOnly; "
        "SameSite=Lax\r\nContent-Length: 0\r\n\r\n"));
    server.queue(LoopbackHttpServer::page("<p>Новая таблица</p>"));
    // Without a record to follow, the reload is the only request after the send.
    sendAs(QStringLiteral("Player"), {});
    ASSERT_TRUE(sendEnded());
    ASSERT_TRUE(pageShown.wait(5000));
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].find("\r\nCookie: vintor_result=42\r\n"), std::string::npos)
        << requests[2];
}

// Catches a send with a cookie jar of its own: the result must carry the cookie that the
// table's page was given, as the page carries the one the send was given.
TEST_F(ScoreBoardTest, SendCarriesTheCookieTheTablePageReceived) {
    server.queue(LoopbackHttpServer::page("<p>Таблица</p>", "text/html; charset=utf-8",
                                          "Set-Cookie: table_session=7; Path=/\r\n"));
    board.openScorePage();
    ASSERT_TRUE(pageShown.wait(5000));
    board.closePanel();
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    sendAs(QStringLiteral("Player"), {});
    ASSERT_TRUE(sendEnded());
    ASSERT_EQ(sent.count(), 1);
    const std::vector<std::string> requests = server.requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_TRUE(requests[2].starts_with("GET /vintor3/vintorik3.php?")) << requests[2];
    EXPECT_NE(requests[2].find("\r\nCookie: table_session=7\r\n"), std::string::npos)
        << requests[2];
}

// Catches a record sent with other bytes, without the cookie naming the result or with another
// type, and a table that is not fetched again once the server has the record.
TEST_F(ScoreBoardTest, RecordFollowsAResultTheServerNamedAndTheTableIsFetchedAgain) {
    server.queue(LoopbackHttpServer::answer(storedAndNamed));
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\nverified"));
    sendAs(QStringLiteral("Player"));
    ASSERT_TRUE(sendEnded());

    const std::string body(gameRecord.begin(), gameRecord.end());
    const std::string upload =
        "POST /vintor3/replay HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 "
        "(compatible; Indy Library)\r\nCookie: vintor_result=42\r\n"
        "Content-Type: application/vnd.vintor.replay\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // The table is fetched after the send as ever, and once more after the record's answer.
    const auto reloadedAfterTheUpload = [&] {
        const std::vector<std::string> requests = server.requests();
        const auto posted = std::find(requests.begin(), requests.end(), upload);
        return posted != requests.end() &&
               std::any_of(posted + 1, requests.end(), [](const std::string& request) {
                   return request.starts_with("GET /vintor3/index.php HTTP/1.1\r\n");
               });
    };
    EXPECT_TRUE(QTest::qWaitFor(reloadedAfterTheUpload, 10'000))
        << ::testing::PrintToString(server.requests());
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

struct NoUploadCase {
    const char* name;
    std::string reply;
    std::vector<std::uint8_t> record;
};

void PrintTo(const NoUploadCase& test, std::ostream* out) {
    *out << test.name;
}

class NoUpload : public ScoreBoardTest, public ::testing::WithParamInterface<NoUploadCase> {};

// Catches a record sent after a reply that named no result (the jar still names one from an
// earlier game), and an empty or oversized record sent at all.
TEST_P(NoUpload, NoRecordFollowsTheSend) {
    board.scoreClient().cookieJar().setCookiesFromUrl(
        QNetworkCookie::parseCookies("vintor_result=7; Path=/vintor3"),
        QUrl(QString::fromStdString(server.base() + "/vintor3/vintorik3.php")));
    server.queue(LoopbackHttpServer::answer(GetParam().reply));
    server.queue(LoopbackHttpServer::page("<p>Новая таблица</p>"));
    sendAs(QStringLiteral("Player"), GetParam().record);
    ASSERT_TRUE(sendEnded());
    ASSERT_EQ(sent.count(), 1);
    ASSERT_TRUE(pageShown.wait(5000));
    EXPECT_FALSE(server.waitForRequests(4, 500ms)) << ::testing::PrintToString(server.requests());
}

INSTANTIATE_TEST_SUITE_P(
    Sends, NoUpload,
    ::testing::Values(NoUploadCase{"ReplyNamesNoResult",
                                   "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", gameRecord},
                      NoUploadCase{"EmptyRecord", storedAndNamed, {}},
                      NoUploadCase{
                          "RecordOverTheLimit", storedAndNamed,
                          std::vector<std::uint8_t>(score_protocol::largestReplay + 1, 1)}),
    [](const auto& info) { return info.param.name; });

/// What the process writes to standard error while the capture lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() : file(std::tmpfile()), saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        ::dup2(::fileno(file), STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::fclose(file);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const {
        std::fflush(stderr);
        std::string written;
        char piece[4096];
        for (off_t at = 0;;) {
            const ssize_t count = ::pread(::fileno(file), piece, sizeof piece, at);
            if (count <= 0) {
                return written;
            }
            written.append(piece, static_cast<std::size_t>(count));
            at += count;
        }
    }

private:
    std::FILE* file;
    int saved;
};

struct LostRecordCase {
    const char* name;
    Reply reply;
};

void PrintTo(const LostRecordCase& test, std::ostream* out) {
    *out << test.name;
}

class LostRecord : public ScoreBoardTest, public ::testing::WithParamInterface<LostRecordCase> {};

// Catches a record that does not get through and reaches the player as a failed send, an error
// box or anything more than one line of the table's log, or undoes the stored result.
TEST_P(LostRecord, IsOneLineOnStandardErrorAndTheResultStaysSent) {
    StandardErrorCapture errors;
    server.queue(LoopbackHttpServer::answer(storedAndNamed));
    // The record, and the table fetched beside it, meet the failure.
    server.queue(GetParam().reply);
    sendAs(QStringLiteral("Player"));
    ASSERT_TRUE(sendEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.text().ends_with("\n"); }, 10'000));
    QTest::qWait(100);

    const std::string said = errors.text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.starts_with("vintor.scores: the game record did not reach the score server: "))
        << said;
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(state(), reading);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LostRecord,
    ::testing::Values(
        LostRecordCase{
            "NoSuchPath",
            LoopbackHttpServer::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")},
        LostRecordCase{"MethodNotAllowed",
                       LoopbackHttpServer::answer("HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, "
                                                  "HEAD\r\nContent-Length: 0\r\n\r\n")},
        LostRecordCase{"ServerError",
                       LoopbackHttpServer::answer("HTTP/1.1 500 Internal Server Error\r\n"
                                                  "Content-Length: 0\r\n\r\n")},
        LostRecordCase{"ClosedBeforeAnswering", {LoopbackHttpServer::Pause{1ms}}},
        LostRecordCase{"NeverAnswers", {LoopbackHttpServer::Hang{}}},
        LostRecordCase{"NotHttp", LoopbackHttpServer::answer("verified\r\n\r\n")}),
    [](const auto& info) { return info.param.name; });

// Catches a record chosen on the table that is not handed on with its player's name or leaves
// the panel over the playfield, and one played from the send form, which would take the form
// away before the result is sent.
TEST_F(ScoreBoardTest, RecordChosenOnTheTableIsHandedOnButNotFromTheSendForm) {
    QSignalSpy chosen(&board, &ScoreBoard::replayChosen);
    board.openScorePage();
    ASSERT_TRUE(pageShown.wait(5000));
    server.queue(servedRecord());

    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));
    ASSERT_TRUE(chosen.wait(5000));
    EXPECT_EQ(chosen.front().at(0).value<std::vector<std::uint8_t>>(), gameRecord);
    EXPECT_EQ(chosen.front().at(1).toString(), QStringLiteral("Пётр"));
    EXPECT_EQ(state(), closed);

    board.openSendForm(1234, 7, gameRecord);
    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));
    EXPECT_FALSE(server.waitForRequests(4, 300ms));
    QTest::qWait(100);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(state(), sending);
}

// Catches a record the player chose that is given up for the table fetched again when the
// server answers the game's own record: the click would do nothing.
TEST_F(ScoreBoardTest, RecordChosenWhileTheGamesOwnIsAnsweredStillComes) {
    QSignalSpy chosen(&board, &ScoreBoard::replayChosen);
    server.queue(LoopbackHttpServer::answer(storedAndNamed));
    server.queue(LoopbackHttpServer::page("<p>Таблица</p>"));
    Reply slowVerdict =
        LoopbackHttpServer::answer("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nverified");
    slowVerdict.insert(slowVerdict.begin(), LoopbackHttpServer::Pause{300ms});
    server.queue(slowVerdict);
    // The record is still on its way when the verdict comes.
    Reply slowRecord = servedRecord();
    slowRecord.insert(slowRecord.begin(), LoopbackHttpServer::Pause{600ms});
    server.queue(slowRecord);
    sendAs(QStringLiteral("Player"));
    ASSERT_TRUE(sendEnded());
    ASSERT_TRUE(pageShown.wait(5000)) << "the table was not fetched after the send";
    // Start-up, send, table and the record handed in.
    ASSERT_TRUE(server.waitForRequests(4, 5s));

    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));
    ASSERT_TRUE(chosen.wait(5000)) << ::testing::PrintToString(server.requests());
    EXPECT_EQ(chosen.front().at(0).value<std::vector<std::uint8_t>>(), gameRecord);
}

// Catches a record played after the player closed the table while it came, over whatever they
// went on to do.
TEST_F(ScoreBoardTest, RecordArrivingAfterThePanelClosedIsNotPlayed) {
    QSignalSpy chosen(&board, &ScoreBoard::replayChosen);
    QSignalSpy fetched(&board.replayExchange(), &ReplayExchange::fetched);
    board.openScorePage();
    ASSERT_TRUE(pageShown.wait(5000));
    Reply slowly = servedRecord();
    slowly.insert(slowly.begin(), LoopbackHttpServer::Pause{300ms});
    server.queue(slowly);

    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));
    board.okButton().click();
    ASSERT_TRUE(fetched.wait(5000));
    QTest::qWait(50);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(state(), closed);
}

/// The notice over the table once it says more than that the record is on its way; empty when
/// none came in time.
QString noticeAfterWaiting(const ScorePageView& page) {
    const auto said = [&] {
        return !page.notice().isHidden() && !page.notice().text().endsWith(QStringLiteral("…"));
    };
    return QTest::qWaitFor(said, 10'000) ? page.notice().text() : QString();
}

// Catches a record that did not come and goes unsaid, takes the table away with it (the player
// loses the table over one record), or takes the table's address so that the next reload
// fetches the record again.
TEST_F(ScoreBoardTest, RecordThatCannotBeReadIsANoticeOverTheTable) {
    QSignalSpy chosen(&board, &ScoreBoard::replayChosen);
    board.openScorePage();
    ASSERT_TRUE(pageShown.wait(5000));
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));

    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));

    EXPECT_EQ(noticeAfterWaiting(board.scorePage()),
              QStringLiteral("запись игры не загрузилась: HTTP 404 Not Found"));
    EXPECT_EQ(board.scorePage().toPlainText().trimmed(), QStringLiteral("Таблица"));
    EXPECT_EQ(board.scorePage().address(),
              QUrl(QString::fromStdString(server.base() + "/vintor3/index.php")));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(state(), reading);

    board.openScorePage();
    EXPECT_TRUE(board.scorePage().notice().isHidden());
}

// Catches a slow record that shows nothing until it is given up, and one given up with the blame
// on a server that did answer.
TEST_F(ScoreBoardTest, SlowRecordIsSaidToBeOnItsWayAndWhatBecameOfIt) {
    board.openScorePage();
    ASSERT_TRUE(pageShown.wait(5000));
    server.queue({LoopbackHttpServer::Send{"HTTP/1.1 200 OK\r\nContent-Type: "
                                           "application/vnd.vintor.replay\r\nContent-Length: "
                                           "100\r\n\r\nfirst bytes"},
                  LoopbackHttpServer::Hang{}});

    emit board.scorePage().anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));

    EXPECT_FALSE(board.scorePage().notice().isHidden());
    EXPECT_EQ(board.scorePage().notice().text(), QStringLiteral("Запись игры загружается…"));
    EXPECT_EQ(noticeAfterWaiting(board.scorePage()),
              QStringLiteral("запись игры не загрузилась: запись игры не пришла целиком за 3 с"));
    EXPECT_EQ(board.scorePage().toPlainText().trimmed(), QStringLiteral("Таблица"));
}

// Catches a record that arrived but cannot be played replacing the table with the notice that
// the table is unavailable, and advice on the server's address that has nothing to do with it.
TEST_F(ScoreBoardTest, UnplayedRecordIsANoticeOverTheTable) {
    board.showUnplayedRecord(QStringLiteral("запись другой версии игры"));
    EXPECT_EQ(state(), reading);
    EXPECT_FALSE(board.scorePage().notice().isHidden());
    EXPECT_EQ(board.scorePage().notice().text(),
              QStringLiteral("запись игры не показана: запись другой версии игры"));
    EXPECT_EQ(board.scorePage().toPlainText().trimmed(), QStringLiteral("Таблица"));
    board.okButton().click();
    EXPECT_TRUE(board.scorePage().notice().isHidden());
}

// Catches a table that writes to standard error whatever the player's logging rules say.
TEST_F(ScoreBoardTest, LogLinesFollowTheLoggingRules) {
    QLoggingCategory::setFilterRules(QStringLiteral("vintor.scores.warning=false"));
    StandardErrorCapture errors;
    QSignalSpy lost(&board.replayExchange(), &ReplayExchange::handInFailed);
    server.queue(LoopbackHttpServer::answer(storedAndNamed));
    server.queue(LoopbackHttpServer::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    sendAs(QStringLiteral("Player"));
    ASSERT_TRUE(sendEnded());
    const bool recordLost = lost.wait(5000);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(recordLost) << ::testing::PrintToString(server.requests());
    EXPECT_EQ(errors.text(), "");
}

// Catches a send signal that is not raised by the button and by Enter in the field.
TEST_F(ScoreBoardTest, ButtonAndEnterAskForTheSend) {
    QSignalSpy asked(&board, &ScoreBoard::sendRequested);
    board.sendButton().click();
    emit board.nameField().returnPressed();
    EXPECT_EQ(asked.count(), 2);
}

// Catches controls in the wrong place, with the wrong captions, font, colour or tab order.
TEST(ScoreBoardLayout, ControlsSitWhereThePlayerExpectsThem) {
    QWidget window;
    ScoreBoard board(window);
    EXPECT_EQ(board.scorePage().geometry(), QRect(0, 0, 801, 473));
    EXPECT_EQ(board.nameField().geometry(), QRect(152, 488, 297, 27));
    EXPECT_EQ(board.sendButton().geometry(), QRect(456, 488, 177, 27));
    EXPECT_EQ(board.okButton().geometry(), QRect(332, 488, 136, 27));
    EXPECT_EQ(board.sendButton().text(), QStringLiteral("Отправить"));
    EXPECT_EQ(board.okButton().text(), QStringLiteral("\u041E\u041A"));
    for (QWidget* control :
         {static_cast<QWidget*>(&board.nameField()), static_cast<QWidget*>(&board.sendButton()),
          static_cast<QWidget*>(&board.okButton())}) {
        EXPECT_EQ(control->font().family(), QStringLiteral("Times New Roman"));
        EXPECT_TRUE(control->font().bold());
        EXPECT_EQ(control->font().pixelSize(), 16);
    }
    EXPECT_EQ(board.nameField().palette().color(QPalette::Base), QColor(192, 192, 192));
    const std::vector<QWidget*> controls{&board.scorePage(), &board.nameField(),
                                         &board.sendButton(), &board.okButton()};
    std::vector<QWidget*> tabOrder;
    for (QWidget* next = window.nextInFocusChain(); next != &window;
         next = next->nextInFocusChain()) {
        if (std::find(controls.begin(), controls.end(), next) != controls.end()) {
            tabOrder.push_back(next);
        }
    }
    EXPECT_EQ(tabOrder, controls);
}

} // namespace
} // namespace vintor
