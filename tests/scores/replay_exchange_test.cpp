#include "scores/replay_exchange.h"
#include "scores/score_client.h"
#include "support/loopback_http_server.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

using namespace std::chrono_literals;
using Server = vintor::testing::LoopbackHttpServer;

/// Far beyond the limits below: an exchange still going by then never ends.
constexpr int exchangeEndMs = 10'000;
/// A game record with the bytes a careless copy loses: NUL, CR LF and high bytes.
const std::string recordBytes("\x01\x00\x0D\x0A\xFF\x80\x07", 7);
const std::string recordType = "application/vnd.vintor.replay";

/// An exchange through its own client and cookie jar, against its own loopback server.
class RecordExchange : public ::testing::Test {
protected:
    ScoreServerAddress address() const { return {"127.0.0.1", server.port()}; }
    QUrl link(const std::string& path) const {
        return QUrl(QString::fromStdString(server.base() + path));
    }

    Server server;
    ScoreClient client{ExchangeLimits{1000ms, 2000ms}};
    ReplayExchange replays{client};
    QSignalSpy fetched{&replays, &ReplayExchange::fetched};
    QSignalSpy failed{&replays, &ReplayExchange::fetchFailed};
};

struct RecordNameCase {
    const char* name;
    /// The reply's player field line, if any.
    std::string field;
    QString playerName;
};

void PrintTo(const RecordNameCase& test, std::ostream* out) {
    *out << test.name;
}

class FetchedRecord : public RecordExchange,
                      public ::testing::WithParamInterface<RecordNameCase> {};

// Catches a record whose bytes are changed on the way, a name decoded wrongly, kept beyond the
// longest name or across lines, and a record asked for at another address.
TEST_P(FetchedRecord, ArrivesWholeWithThePlayersName) {
    server.queue(Server::page(recordBytes, recordType, GetParam().field));

    replays.fetch(address(), link("/vintor3/replay/17"));

    ASSERT_TRUE(fetched.wait(exchangeEndMs)) << failed.count();
    EXPECT_EQ(fetched.front().at(0).value<std::vector<std::uint8_t>>(),
              std::vector<std::uint8_t>(recordBytes.begin(), recordBytes.end()));
    EXPECT_EQ(fetched.front().at(1).toString(), GetParam().playerName);
    EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /vintor3/replay/17 HTTP/1.1"});
    EXPECT_EQ(failed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FetchedRecord,
    ::testing::Values(
        RecordNameCase{"Utf8", "Vintor-Player: %D0%9F%D1%91%D1%82%D1%80%20%E2%84%961\r\n",
                       QStringLiteral("Пётр №1")},
        RecordNameCase{"Missing", "", QString()},
        RecordNameCase{"TooLong", "Vintor-Player: " + std::string(40, 'A') + "\r\n",
                       QString(36, QLatin1Char('A'))},
        RecordNameCase{"TooLongInFourByteCharacters",
                       "Vintor-Player: " +
                           [] {
                               std::string field;
                               for (int i = 0; i < 40; ++i) {
                                   field += "%F0%9F%8E%AE";
                               }
                               return field;
                           }() +
                           "\r\n",
                       QString::fromUcs4(std::u32string(36, U'\U0001F3AE').data(), 36)},
        RecordNameCase{"LineBreak", "Vintor-Player: A%0D%0Ab\r\n", QStringLiteral("A  b")}),
    [](const auto& info) { return info.param.name; });

struct RecordFailureCase {
    const char* name;
    Server::Reply reply;
    QString reason;
};

void PrintTo(const RecordFailureCase& test, std::ostream* out) {
    *out << test.name;
}

class FailedRecord : public RecordExchange,
                     public ::testing::WithParamInterface<RecordFailureCase> {};

// Catches a record that did not come and is handed on anyway, goes unsaid, or is read beyond the
// largest record.
TEST_P(FailedRecord, SaysWhyAndHandsNothingOn) {
    server.queue(GetParam().reply);

    replays.fetch(address(), link("/vintor3/replay/17"));

    ASSERT_TRUE(failed.wait(exchangeEndMs));
    EXPECT_EQ(failed.front().front().toString(), GetParam().reason);
    QTest::qWait(100);
    EXPECT_EQ(fetched.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRecord,
    ::testing::Values(
        RecordFailureCase{"NotFound",
                          Server::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
                          QStringLiteral("HTTP 404 Not Found")},
        RecordFailureCase{"APageInstead", Server::page("<p>Таблица"),
                          QStringLiteral("сервер прислал не запись игры")},
        RecordFailureCase{"OverTheLimit",
                          Server::page(std::string(1024 * 1024 + 1, '\x01'), recordType),
                          QStringLiteral("запись игры больше 1 МБ")},
        RecordFailureCase{"OverTheLimitUnannounced",
                          Server::answer("HTTP/1.1 200 OK\r\nContent-Type: " + recordType +
                                         "\r\nConnection: close\r\n\r\n" +
                                         std::string(1024 * 1024 + 1, '\x01')),
                          QStringLiteral("запись игры больше 1 МБ")},
        RecordFailureCase{"CutShort",
                          Server::answer("HTTP/1.1 200 OK\r\nContent-Type: " + recordType +
                                         "\r\nContent-Length: 100\r\n\r\n" + recordBytes),
                          QStringLiteral("сервер ответил не по HTTP")},
        RecordFailureCase{"NeverEnds",
                          {Server::Send{"HTTP/1.1 200 OK\r\nContent-Type: " + recordType +
                                        "\r\nContent-Length: 100\r\n\r\n" + recordBytes},
                           Server::Hang{}},
                          QStringLiteral("запись игры не пришла целиком за 2 с")},
        RecordFailureCase{
            "NoAnswer", {Server::Hang{}}, QStringLiteral("сервер не ответил за 2 с")}),
    [](const auto& info) { return info.param.name; });

// Catches a record asked for on another server, or at another path than the records', being
// fetched: the game would read whatever a page links to.
TEST_F(RecordExchange, LinkAwayFromTheRecordsIsNotFetched) {
    Server elsewhere;
    for (const QUrl& away : {QUrl(QString::fromStdString(elsewhere.base() + "/vintor3/replay/17")),
                             link("/vintor3/index.php"), link("/vintor3/replay/")}) {
        replays.fetch(address(), away);
    }
    EXPECT_EQ(failed.count(), 3);
    EXPECT_FALSE(server.waitForRequests(1, 300ms));
    EXPECT_FALSE(elsewhere.waitForRequests(1, 1ms));
}

// Catches a record that arrives for a fetch given up for a later one: the player would watch the
// game they clicked first.
TEST_F(RecordExchange, ALaterFetchAbandonsTheEarlierOne) {
    Server::Reply slowly = Server::page(recordBytes, recordType, "Vintor-Player: first\r\n");
    slowly.insert(slowly.begin(), Server::Pause{300ms});
    server.queue(slowly);
    server.queue(Server::page(recordBytes, recordType, "Vintor-Player: second\r\n"));

    replays.fetch(address(), link("/vintor3/replay/1"));
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    replays.fetch(address(), link("/vintor3/replay/2"));

    ASSERT_TRUE(fetched.wait(exchangeEndMs));
    QTest::qWait(500);
    ASSERT_EQ(fetched.count(), 1);
    EXPECT_EQ(fetched.front().at(1).toString(), QStringLiteral("second"));
}

/// A record as the game hands it in.
std::vector<std::uint8_t> handedInRecord() {
    return {recordBytes.begin(), recordBytes.end()};
}

// Catches a record given up at the server's first "later", or sent again changed (its cookie
// or its bytes): the player's result would stay unverified while the server only asked for time.
TEST_F(RecordExchange, HandInAnsweredLaterIsSentAgainAndJudged) {
    QSignalSpy handedIn{&replays, &ReplayExchange::handedIn};
    QSignalSpy handInFailed{&replays, &ReplayExchange::handInFailed};
    client.cookieJar().setServer(link("/"));
    ASSERT_TRUE(client.cookieJar().setCookiesFromUrl(
        QNetworkCookie::parseCookies("vintor_result=7.ab; Path=/vintor3"), link("/vintor3/")));
    server.queue(Server::answer("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n"
                                "Content-Length: 0\r\n\r\n"));
    server.queue(Server::page("verified\n", "text/plain; charset=utf-8"));

    replays.handIn(address(), handedInRecord());

    ASSERT_TRUE(handedIn.wait(exchangeEndMs));
    EXPECT_EQ(handInFailed.count(), 0);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], requests[1]);
    EXPECT_NE(requests[0].find("\r\nCookie: vintor_result=7.ab\r\n"), std::string::npos);
    EXPECT_TRUE(requests[0].ends_with("\r\n\r\n" + recordBytes));
}

// Catches a hand-in sent again when the server did not say when, or said it was not the time
// that was wrong: it would come back refused, or add to the load it was refused for.
TEST_F(RecordExchange, HandInRefusedWithoutAWaitIsNotSentAgain) {
    QSignalSpy handInFailed{&replays, &ReplayExchange::handInFailed};
    for (const std::string refusal :
         {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 403 Forbidden\r\nRetry-After: 1\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 429 Too Many Requests\r\nRetry-After: soon\r\nContent-Length: 0\r\n\r\n"}) {
        server.queue(Server::answer(refusal));
        replays.handIn(address(), handedInRecord());
        ASSERT_TRUE(handInFailed.wait(exchangeEndMs)) << refusal;
    }
    QTest::qWait(1500);
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(handInFailed.count(), 3);
}

// Catches a failing hand-in whose dripping body is read to the end of the exchange's time and
// then said to have timed out: its status is what went wrong.
TEST_F(RecordExchange, HandInRefusedWithADrippingBodyIsSaidByItsStatus) {
    QSignalSpy handInFailed{&replays, &ReplayExchange::handInFailed};
    server.queue({Server::Send{"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: "
                               "chunked\r\n\r\n"},
                  Server::Repeat{"5\r\nerror\r\n", 100ms}});

    replays.handIn(address(), handedInRecord());

    ASSERT_TRUE(handInFailed.wait(exchangeEndMs));
    EXPECT_EQ(handInFailed.front().front().toString(),
              QStringLiteral("HTTP/1.1 500 Internal Server Error"));
}

} // namespace
} // namespace vintor::test
