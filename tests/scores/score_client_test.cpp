#include "scores/score_client.h"
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <cctype>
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

const std::string target = "/vintor3/vintorik3.php?name=Ab%2F&score=125&level=4";

/// Short limits, so that every reply that must time out does so quickly.
constexpr RequestLimits testLimits{1000ms, 800ms, 200ms};

/// The failure text of one GET, or nothing when it succeeded.
std::optional<std::string> failureOf(ScoreClient& client, std::uint16_t port) {
    try {
        client.get({"127.0.0.1", port}, target);
        return std::nullopt;
    } catch (const ScoreRequestError& error) {
        return error.what();
    }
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
    {"200 whose body pauses longer than a failure body may",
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
     "Read Timeout"},
    {"200 that stops mid-body",
     {Send{okHead + "Content-Length: 100\r\n\r\nonly a part"}},
     "Connection Closed Gracefully."},
    {"chunked 200 that stops mid-body",
     {Send{okHead + "Transfer-Encoding: chunked\r\n\r\n10\r\nshort"}},
     "Connection Closed Gracefully."},
    {"200 that stalls mid-body",
     {Send{okHead + "Content-Length: 100\r\n\r\nonly a part"}, Hang{}},
     "Read Timeout"},
    {"server that closes before the status line", {Send{""}}, "Connection Closed Gracefully."},
    {"server that closes inside the header",
     {Send{okHead + "Content-Len"}},
     "Connection Closed Gracefully."},
    {"server that accepts and never answers", {Hang{}}, "Read Timeout"},
    {"reply that is not HTTP",
     {Send{"SSH-2.0-OpenSSH_9.2\r\n\r\n"}},
     "SSH-2.0-OpenSSH_9.2\nbad version"},
};

void PrintTo(const ReplyCase& test, std::ostream* out) {
    *out << test.behaviour;
}

class ReplyHandling : public ::testing::TestWithParam<ReplyCase> {};

// Catches a reply form the client cannot end (it would hang or time out), a redirect or a
// Location header taken as success, failure texts other than the raw status line, a failure body
// waited for without limit, and a retry or a followed redirect (a second request).
TEST_P(ReplyHandling, EndsWithTheExpectedOutcome) {
    LoopbackHttpServer server;
    server.queue(GetParam().reply);
    ScoreClient client(testLimits);
    EXPECT_EQ(failureOf(client, server.port()), GetParam().failure);
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyHandling, ::testing::ValuesIn(replyCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.behaviour; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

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
    EXPECT_EQ(failureOf(client, server.port()), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    EXPECT_EQ(failureOf(client, server.port()), std::nullopt);
    ScoreClient nextRun(testLimits);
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
    try {
        client.get({"no-such-host.invalid", 80}, target);
        FAIL() << "the request succeeded";
    } catch (const ScoreRequestError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Socket Error # ")) << text;
        const std::size_t lineEnd = text.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << text;
        EXPECT_GT(text.size(), lineEnd + 1) << "no description: " << text;
    }
}

} // namespace
} // namespace vintor
