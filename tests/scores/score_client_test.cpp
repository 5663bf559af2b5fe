#include "scores/score_client.h"
#include "support/case_names.h"
#include "support/loopback_http_server.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vintor {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Send = LoopbackHttpServer::Send;
using Pause = LoopbackHttpServer::Pause;
using Hang = LoopbackHttpServer::Hang;
using Trickle = LoopbackHttpServer::Trickle;
using Repeat = LoopbackHttpServer::Repeat;

const std::string target = "/vintor3/vintorik3.php?name=Ab%2F&score=125&level=4";

/// Short limits, so that every reply that must time out does so quickly.
constexpr ExchangeLimits testLimits{1000ms, 1500ms};
/// Far beyond every limit above: an exchange still going by then never ends.
constexpr int exchangeEndMs = 10'000;

/// The failure text of one GET, sent with `ticket`, or nothing when it succeeded, waiting on the
/// event loop.
std::optional<std::string> failureOf(ScoreClient& client, const ScoreServerAddress& server,
                                     const std::string& ticket = {}) {
    QSignalSpy succeeded(&client, &ScoreClient::succeeded);
    QSignalSpy failed(&client, &ScoreClient::failed);
    client.get(server, target, ticket);
    if (!QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; }, exchangeEndMs)) {
        return "the exchange never ended";
    }
    if (!succeeded.isEmpty()) {
        return std::nullopt;
    }
    return failed.front().front().toString().toStdString();
}

std::optional<std::string> failureOf(ScoreClient& client, std::uint16_t port) {
    return failureOf(client, {"127.0.0.1", port});
}

/// Makes `server` the one whose cookies `client` keeps, as loading its table does.
void keepCookiesOf(ScoreClient& client, const LoopbackHttpServer& server) {
    client.cookieJar().setServer(QUrl(QString::fromStdString(server.base())));
}

/// An IPv4 socket on a free loopback port, closed with the object.
class LoopbackSocket {
public:
    LoopbackSocket() : descriptor(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (descriptor < 0 || ::bind(descriptor, asSocketAddress(address), length) != 0 ||
            ::getsockname(descriptor, asSocketAddress(address), &length) != 0) {
            throw std::runtime_error("no loopback port is free");
        }
        port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { ::close(descriptor); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    static sockaddr* asSocketAddress(sockaddr_in& address) {
        return reinterpret_cast<sockaddr*>(&address);
    }

    int descriptor;
    std::uint16_t port;
};

/// A listener that never accepts, with its queue filled so that the next connect hangs: the
/// system drops the handshake instead of answering it.
class FullListener {
public:
    FullListener() {
        if (::listen(listener.descriptor, 0) != 0) {
            throw std::runtime_error("cannot listen");
        }
        while (connectsAtOnce()) {
            if (fillers.size() > 8) {
                throw std::runtime_error("the listen queue does not fill up");
            }
        }
    }
    ~FullListener() {
        for (const int filler : fillers) {
            ::close(filler);
        }
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    std::uint16_t port() const { return listener.port; }

private:
    /// Starts one more connection; true when the system completed it within a moment.
    bool connectsAtOnce() {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers.push_back(filler);
        sockaddr_in address = LoopbackSocket::loopback(listener.port);
        ::connect(filler, LoopbackSocket::asSocketAddress(address), sizeof address);
        pollfd entry{filler, POLLOUT, 0};
        return ::poll(&entry, 1, 200) > 0;
    }

    LoopbackSocket listener;
    std::vector<int> fillers;
};

struct ReplyCase {
    const char* behaviour;
    Reply reply;
    /// The failure text, or nothing when the request must succeed.
    std::optional<std::string> failure;
};

const std::string okHead = "HTTP/1.1 200 OK\r\n";

/// Replies of every form the server may give, and what the request makes of each. Replies that
/// stay open after their end prove that the client knows where the reply ends.
const ReplyCase replyCases[] = {
    {"200 with Content-Length",
     {Send{okHead + "Content-Length: 5\r\n\r\nhello"}, Hang{}},
     std::nullopt},
    {"chunked 200",
     {Send{okHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel"}, Pause{20ms},
      Send{"lo\r\n3\r\nabc\r\n0\r\n\r\n"}, Hang{}},
     std::nullopt},
    {"200 ended by closing the connection",
     {Send{okHead + "Content-Type: text/html\r\n\r\nfirst "}, Pause{20ms}, Send{"second"}},
     std::nullopt},
    {"204 without a body", {Send{"HTTP/1.1 204 No Content\r\n\r\n"}, Hang{}}, std::nullopt},
    {"100 then 200",
     {Send{"HTTP/1.1 100 Continue\r\n\r\n"}, Pause{20ms},
      Send{okHead + "Content-Length: 2\r\n\r\nok"}, Hang{}},
     std::nullopt},
    {"100 then 404",
     {Send{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}},
     "HTTP/1.1 404 Not Found"},
    {"200 whose body pauses between its pieces",
     {Send{okHead + "Content-Length: 4\r\n\r\n"}, Pause{400ms}, Send{"abcd"}, Hang{}},
     std::nullopt},
    {"200 with a body larger than a parser's usual limit",
     {Send{okHead + "Content-Length: 9000000\r\n\r\n" + std::string(9'000'000, 'x')}, Hang{}},
     std::nullopt},
    {"302 with Location",
     {Send{"HTTP/1.1 302 Found\r\nLocation: /vintor3/index.php\r\nContent-Length: 0\r\n\r\n"}},
     "HTTP/1.1 302 Found"},
    {"200 with Location",
     {Send{okHead + "Location: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n"}},
     "HTTP/1.1 200 OK"},
    {"304", {Send{"HTTP/1.1 304 Not Modified\r\n\r\n"}}, "HTTP/1.1 304 Not Modified"},
    {"404 with a body",
     {Send{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}},
     "HTTP/1.1 404 Not Found"},
    {"503 of HTTP/1.0 with its own reason phrase",
     {Send{"HTTP/1.0 503 service DOWN, come back later\r\n\r\nbusy"}},
     "HTTP/1.0 503 service DOWN, come back later"},
    {"404 whose body comes in slow pieces, each in time",
     {Send{"HTTP/1.1 404 Not Found\r\nContent-Length: 6\r\n\r\n"}, Pause{50ms}, Send{"a"},
      Pause{50ms}, Send{"b"}, Pause{50ms}, Send{"c"}, Pause{50ms}, Send{"d"}, Pause{50ms},
      Send{"e"}, Pause{50ms}, Send{"f"}, Hang{}},
     "HTTP/1.1 404 Not Found"},
    {"500 whose body never ends",
     {Send{"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"
           "5\r\nerror\r\n"},
      Hang{}},
     "HTTP/1.1 500 Internal Server Error"},
    {"500 whose body drips past the time limit",
     {Send{"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"},
      Repeat{"5\r\nerror\r\n", 50ms}},
     "HTTP/1.1 500 Internal Server Error"},
    {"500 whose body streams without end",
     {Send{"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"},
      Repeat{"400\r\n" + std::string(0x400, 'x') + "\r\n"}},
     "HTTP/1.1 500 Internal Server Error"},
    {"500 announcing a body of a gigabyte",
     {Send{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 1000000000\r\n\r\n"}, Hang{}},
     "HTTP/1.1 500 Internal Server Error"},
    {"200 that stops mid-body",
     {Send{okHead + "Content-Length: 100\r\n\r\nonly a part"}},
     std::nullopt},
    {"chunked 200 that stops mid-body",
     {Send{okHead + "Transfer-Encoding: chunked\r\n\r\n10\r\nshort"}},
     std::nullopt},
    {"200 that stalls mid-body",
     {Send{okHead + "Content-Length: 100\r\n\r\nonly a part"}, Hang{}},
     std::nullopt},
    {"200 whose body never ends",
     {Send{okHead + "Transfer-Encoding: chunked\r\n\r\n"}, Repeat{"5\r\nhello\r\n", 1ms}},
     std::nullopt},
    {"200 whose header trickles past the time limit",
     {Send{okHead}, Repeat{"X-Drip: a\r\n", 50ms}},
     std::nullopt},
    {"200 whose header never ends",
     {Send{okHead}, Repeat{"X-Filler: " + std::string(1000, 'x') + "\r\n"}},
     std::nullopt},
    {"200 with LF-only line ends", {Send{"HTTP/1.1 200 OK\nContent-Length: 0\n\n"}}, std::nullopt},
    {"200 with a NUL in its reason",
     {Send{std::string("HTTP/1.1 200 O\0K\r\nContent-Length: 0\r\n\r\n", 39)}},
     std::nullopt},
    {"200 with a broken Content-Length",
     {Send{okHead + "Content-Length: many\r\n\r\n"}},
     std::nullopt},
    {"403 with a Windows-1251 reason",
     {Send{"HTTP/1.1 403 \xC4\xEE\xF1\xF2\xF3\xEF \xE7\xE0\xEF\xF0\xE5\xF9\xB8\xED\r\n"
           "Content-Length: 0\r\n\r\n"}},
     "HTTP/1.1 403 Доступ запрещён"},
    {"403 with a UTF-8 reason",
     {Send{"HTTP/1.1 403 Доступ запрещён\r\nContent-Length: 0\r\n\r\n"}},
     "HTTP/1.1 403 Доступ запрещён"},
    {"403 with a reason of 3 KB with control bytes",
     {Send{"HTTP/1.1 403 " + std::string(1500, 'x') + "\x01\x02" + std::string(1500, 'y') +
           "\r\nContent-Length: 0\r\n\r\n"}},
     "HTTP/1.1 403 " + std::string(106, 'x') + "…"},
    {"404 with a NUL in its reason",
     {Send{std::string("HTTP/1.1 404 Not\0Found\r\nContent-Length: 0\r\n\r\n", 45)}},
     "HTTP/1.1 404 Not Found"},
    {"server that closes before the status line", {Send{""}}, "Connection Closed Gracefully."},
    {"server that closes inside the status line",
     {Send{"HTTP/1.1 20"}},
     "Connection Closed Gracefully."},
    {"server that closes inside the header of a 200", {Send{okHead + "Content-Len"}}, std::nullopt},
    {"server that trickles its status line past the time limit",
     {Trickle{"HTTP/1.1 200 OK\r\n", 200ms}},
     "Read Timeout"},
    {"server that accepts and never answers", {Hang{}}, "Read Timeout"},
    {"reply that is not HTTP",
     {Send{"SSH-2.0-OpenSSH_9.2\r\n\r\n"}},
     "SSH-2.0-OpenSSH_9.2\nсервер ответил не по HTTP"},
    {"reply with no line end in its first 64 KiB",
     {Send{std::string(70'000, 'x')}, Hang{}},
     "сервер ответил не по HTTP"},
};

void PrintTo(const ReplyCase& test, std::ostream* out) {
    *out << test.behaviour;
}

class ReplyHandling : public ::testing::TestWithParam<ReplyCase> {};

// Catches a reply form the client cannot end (it would hang or time out), a stored result
// reported as failed because of what follows a 2xx status line, a redirect or a Location header
// taken as success, failure texts other than the status line as the player can read it, a
// failure body waited for without limit, and a retry or a followed redirect (a second request).
TEST_P(ReplyHandling, EndsWithTheExpectedOutcome) {
    LoopbackHttpServer server;
    server.queue(GetParam().reply);
    ScoreClient client(testLimits);
    EXPECT_EQ(failureOf(client, server.port()), GetParam().failure);
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyHandling, ::testing::ValuesIn(replyCases),
                         [](const auto& info) { return test::caseName(info.param.behaviour); });

// Catches extra header lines (Connection, Content-Length, ...), another order, other spellings,
// and a cookie line on a client's first request.
TEST(ScoreRequest, FirstRequestHasExactlyTheFourLinesAndTheEmptyLine) {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page("thanks"));
    ScoreClient client(testLimits);
    ASSERT_EQ(failureOf(client, server.port()), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /vintor3/vintorik3.php?name=Ab%2F&score=125&level=4 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.port()) +
                  "\r\n"
                  "Accept: text/html, */*\r\n"
                  "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                  "\r\n");
}

// Catches a ticket line that changes the request line or the lines before it, or goes anywhere
// but last: servers of old compare those bytes, and pass over a line they do not know.
TEST(ScoreRequest, ResultCarriesItsTicketInALineAfterTheOthers) {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::answer(
        okHead + "Set-Cookie: session=abc; Path=/\r\nContent-Length: 0\r\n\r\n"));
    ScoreClient client(testLimits);
    keepCookiesOf(client, server);
    const std::string ticket =
        "1.00000000000000a1.00000000000000b2.1700000000000." + std::string(64, 'c');
    ASSERT_EQ(failureOf(client, {"127.0.0.1", server.port()}, ticket), std::nullopt);
    ASSERT_EQ(failureOf(client, {"127.0.0.1", server.port()}, ticket), std::nullopt);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string ticketLine = "Vintor-Ticket: " + ticket + "\r\n\r\n";
    for (const auto& [request, cookie] : {std::pair{requests[0], std::string()},
                                          std::pair{requests[1], std::string("session=abc")}}) {
        const std::string lines = server.resultRequest(target, cookie);
        EXPECT_EQ(request, lines.substr(0, lines.size() - 2) + ticketLine);
    }
}

// Catches ":80" written into the Host line of a server on the standard port.
TEST(ScoreRequest, HostLineLeavesOutTheStandardPort) {
    std::optional<LoopbackHttpServer> server;
    try {
        server.emplace(80);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "port 80 of 127.0.0.1 cannot be listened on here";
    }
    server->queue(LoopbackHttpServer::page("thanks"));
    ScoreClient client(testLimits);
    ASSERT_EQ(failureOf(client, 80), std::nullopt);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_NE(server->requests()[0].find("\r\nHost: 127.0.0.1\r\n"), std::string::npos)
        << server->requests()[0];
}

// Catches cookies ignored on failures or interim replies, cookies sent to a path or host they do
// not belong to, a deleted cookie still sent, and cookies shared between clients (they must
// last only as long as the game runs).
TEST(ScoreRequest, SendsBackTheCookiesThatApply) {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 404 Not Found\r\nSet-Cookie: fromFailure=1\r\nContent-Length: 0\r\n\r\n"));
    server.queue(LoopbackHttpServer::answer(
        "HTTP/1.1 100 Continue\r\nSet-Cookie: fromInterim=2\r\n\r\n" + okHead +
        "Set-Cookie: session=abc; Path=/\r\nSet-Cookie2: later=4; Version=1\r\n"
        "Set-Cookie: elsewhere=5; Path=/other\r\nSet-Cookie: otherHost=6; Domain=example.org\r\n"
        "Content-Length: 0\r\n\r\n"));
    server.queue(LoopbackHttpServer::answer(
        okHead + "Set-Cookie: fromFailure=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
                 "Content-Length: 0\r\n\r\n"));
    ScoreClient client(testLimits);
    keepCookiesOf(client, server);
    EXPECT_EQ(failureOf(client, server.port()), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    ScoreClient nextRun(testLimits);
    keepCookiesOf(nextRun, server);
    EXPECT_EQ(failureOf(nextRun, server.port()), std::nullopt);

    const std::vector<std::string> requests = server.requests();
    // Cookies of longer paths come first: "later" has the default path /vintor3/, "session" /.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0], server.resultRequest(target));
    EXPECT_EQ(requests[1], server.resultRequest(target, "fromFailure=1"));
    EXPECT_EQ(requests[2],
              server.resultRequest(target, "fromFailure=1; fromInterim=2; later=4; session=abc"));
    EXPECT_EQ(requests[3], server.resultRequest(target, "fromInterim=2; later=4; session=abc"));
    EXPECT_EQ(requests[4], server.resultRequest(target));
}

// Catches a refused connection reported without the system's error number and description.
TEST(ScoreRequest, RefusedPortIsASocketError) {
    const LoopbackSocket boundButNotListening;
    ScoreClient client(testLimits);
    EXPECT_EQ(failureOf(client, boundButNotListening.port),
              "Socket Error # 111\nConnection refused");
}

// Catches a connect that waits for as long as the system tries instead of the client's limit.
TEST(ScoreRequest, ConnectThatHangsTimesOut) {
    const FullListener listener;
    ScoreClient client(testLimits);
    EXPECT_EQ(failureOf(client, listener.port()), "Socket Error # 110\nConnection timed out");
}

// Catches a host name that cannot be resolved escaping as some other kind of error.
TEST(ScoreRequest, UnknownHostIsASocketError) {
    ScoreClient client(testLimits);
    const std::optional<std::string> text = failureOf(client, {"no-such-host.invalid", 80});
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("Socket Error # ")) << *text;
    const std::size_t lineEnd = text->find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << *text;
    EXPECT_GT(text->size(), lineEnd + 1) << "no description: " << *text;
}

struct CookieCase {
    const char* behaviour;
    std::string reply;
    /// The Cookie line of the next request.
    std::string cookies;
};

/// "c<first>=v; …; c<last>=v", or the Set-Cookie lines that set those cookies.
std::string manyCookies(int first, int last, bool asHeaderLines) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        const std::string pair = "c" + std::to_string(i) + "=v";
        text += asHeaderLines ? "Set-Cookie: " + pair + "\r\n" : (i > first ? "; " : "") + pair;
    }
    return text;
}

const CookieCase cookieCases[] = {
    // The jar keeps the newest 50: the last lines of the header were read.
    {"1000 Set-Cookie lines", okHead + manyCookies(0, 999, true) + "\r\n",
     manyCookies(950, 999, false)},
    {"a 1 MB cookie after a small one",
     okHead + "Set-Cookie: first=1\r\nSet-Cookie: huge=" + std::string(1 << 20, 'x') + "\r\n\r\n",
     "first=1"},
    {"LF-only line ends", "HTTP/1.1 200 OK\nSet-Cookie: bare=1\n\n", "bare=1"},
    {"a NUL in the reason", std::string("HTTP/1.1 200 O\0K\r\n", 18) + "Set-Cookie: nul=1\r\n\r\n",
     "nul=1"},
    {"the cookie the score server sets on a stored result",
     okHead + "Set-Cookie: vintor_result=42; Path=/vintor3; HttpOnly; SameSite=Lax\r\n"
              "Content-Length: 0\r\n\r\n",
     "vintor_result=42"},
};

void PrintTo(const CookieCase& test, std::ostream* out) {
    *out << test.behaviour;
}

class CookieKeeping : public ::testing::TestWithParam<CookieCase> {};

// Catches a 2xx reply with headers a strict parser refuses that loses its cookies (or is taken
// for a failure), and cookies cut off before the header limit.
TEST_P(CookieKeeping, TwoHundredKeepsTheCookiesItsHeaderCouldBeReadFor) {
    LoopbackHttpServer server;
    server.queue({Send{GetParam().reply}});
    server.queue(LoopbackHttpServer::page("thanks"));
    ScoreClient client(testLimits);
    keepCookiesOf(client, server);
    ASSERT_EQ(failureOf(client, server.port()), std::nullopt);
    ASSERT_EQ(failureOf(client, server.port()), std::nullopt);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1], server.resultRequest(target, GetParam().cookies));
}

INSTANTIATE_TEST_SUITE_P(Replies, CookieKeeping, ::testing::ValuesIn(cookieCases),
                         [](const auto& info) { return test::caseName(info.param.behaviour); });

// Catches a send that holds the calling thread: a timer on the same event loop must keep
// firing while the reply trickles in, and the exchange must still end in time, as a success.
TEST(ScoreRequest, TrickledReplyLeavesTheEventLoopTurning) {
    LoopbackHttpServer server;
    server.queue({Trickle{okHead, 20ms}, Repeat{"X-Drip: a\r\n", 50ms}});
    ScoreClient client(testLimits);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    // The exchange lasts the whole time limit of 1.5 s: a turning loop ticks many times.
    EXPECT_GT(ticks, 20);
}

} // namespace
} // namespace vintor
