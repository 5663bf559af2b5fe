#include "scores/score_client.h"
#include "scores/ticket_exchange.h"
#include "support/loopback_http_server.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace vintor::test {
namespace {

using namespace std::chrono_literals;
using Server = vintor::testing::LoopbackHttpServer;

/// Far beyond the limits below: an exchange still going by then never ends.
constexpr int exchangeEndMs = 10'000;
/// A token of the ticket's form, and the seed it names.
const std::string token =
    "1.00000000000000a5.00c0ffee00000017.1700000000000." + std::string(64, 'e');
constexpr std::uint64_t tokenSeed = 0x00c0ffee00000017;

Server::Reply textReply(const std::string& status, const std::string& body,
                        const std::string& moreFields = {}) {
    return Server::answer("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\n" + moreFields +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

/// A ticket exchange through its own client and cookie jar, against its own loopback server.
class TicketFetch : public ::testing::Test {
protected:
    /// Fetches with `reply` to come and waits for the outcome.
    void fetchAnswered(Server::Reply reply) {
        server.queue(std::move(reply));
        const qsizetype before = issued.count() + notIssued.count();
        tickets.fetch({"127.0.0.1", server.port()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return issued.count() + notIssued.count() > before; },
                                    exchangeEndMs));
    }

    Server server;
    ScoreClient client{ExchangeLimits{1000ms, 2000ms}};
    TicketExchange tickets{client};
    QSignalSpy issued{&tickets, &TicketExchange::issued};
    QSignalSpy notIssued{&tickets, &TicketExchange::notIssued};
};

// Catches a ticket request with other lines than the game's other requests, without the
// cookies that apply, with a body or without its empty length, and a token read wrongly.
TEST_F(TicketFetch, PostsTheGamesRequestLinesAndReadsTheSeedOfTheToken) {
    QNetworkCookie result("vintor_result", "42");
    result.setPath(QStringLiteral("/vintor3"));
    client.cookieJar().setServer(QUrl(QString::fromStdString(server.base())));
    client.cookieJar().setCookiesFromUrl({result},
                                         QUrl(QString::fromStdString(server.base() + "/vintor3/")));

    ASSERT_NO_FATAL_FAILURE(fetchAnswered(textReply("200 OK", token)));

    EXPECT_EQ(server.requests(),
              std::vector<std::string>{"POST /vintor3/ticket HTTP/1.1\r\n"
                                       "Host: 127.0.0.1:" +
                                       std::to_string(server.port()) +
                                       "\r\n"
                                       "Accept: text/html, */*\r\n"
                                       "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                       "Cookie: vintor_result=42\r\n"
                                       "Content-Length: 0\r\n\r\n"});
    ASSERT_EQ(issued.count(), 1);
    const auto ticket = issued.front().at(0).value<GameTicket>();
    EXPECT_EQ(ticket.seed, tokenSeed);
    EXPECT_EQ(ticket.token, token);
}

struct RefusedCase {
    const char* name;
    Server::Reply reply;
};

// Catches a ticket taken from a failure, a redirect, a cut or overlong reply, or a body that is
// not exactly a token: the game would start from a seed the server never chose.
TEST_F(TicketFetch, AnythingButATokenIn2xxIsNoTicket) {
    const RefusedCase cases[] = {
        {"failure status", textReply("503 Service Unavailable", token)},
        {"redirect", textReply("200 OK", token, "Location: http://127.0.0.1:1/\r\n")},
        {"junk", textReply("200 OK", "<html>ticket</html>")},
        {"token and a line end", textReply("200 OK", token + "\r\n")},
        {"token of another version", textReply("200 OK", "2" + token.substr(1))},
        {"overlong body", textReply("200 OK", token + std::string(300, ' '))},
        {"body cut short",
         Server::answer("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + token)},
        {"closed at once", Server::answer("")},
    };
    for (const RefusedCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(fetchAnswered(c.reply)) << c.name;
        EXPECT_EQ(issued.count(), 0) << c.name;
    }
    EXPECT_EQ(notIssued.count(), std::size(cases));
}

/// The messages of the score client's log category since the handler was installed.
QStringList scoresMessages;

void keepScoresMessage(QtMsgType /*type*/, const QMessageLogContext& context,
                       const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("vintor.scores")) {
        scoresMessages.append(message);
    }
}

// Catches a log that repeats itself at every fetch while the server is away, or that stays
// silent when it goes away again after a ticket came.
TEST_F(TicketFetch, SaysOnceThatNoTicketCanBeHadUntilOneComes) {
    scoresMessages.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepScoresMessage);
    for (const Server::Reply& reply :
         {textReply("500 Internal Server Error", ""), textReply("500 Internal Server Error", ""),
          textReply("200 OK", token), textReply("200 OK", "junk")}) {
        fetchAnswered(reply);
    }
    qInstallMessageHandler(before);

    EXPECT_EQ(issued.count(), 1);
    ASSERT_EQ(scoresMessages.size(), 2) << scoresMessages.join('\n').toStdString();
    EXPECT_TRUE(scoresMessages[0].contains("HTTP/1.1 500 Internal Server Error"))
        << scoresMessages[0].toStdString();
}

} // namespace
} // namespace vintor::test
