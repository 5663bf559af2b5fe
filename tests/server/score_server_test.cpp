#include "database_connection.h"
#include "http_exchange.h"
#include "running_server.h"
#include "score_page.h"
#include "score_server_fixture.h"
#include "support/x_harness.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <soci/soci.h>
#include <sys/stat.h>
#include <thread>

namespace vintor::server::test {
namespace {

constexpr UtcMicros hourMicros = 3600LL * 1000 * 1000;
constexpr UtcMicros dayMicros = 24 * hourMicros;

// Catches a page that ignores the reader's Accept-Language, or a Russian page served to a reader
// who asked for English (or the other way round) from the page kept for the other.
TEST_P(ScoreServerTest, WritesThePageInTheLanguageTheReaderAsksFor) {
    start();
    ASSERT_EQ(get(submission("Ann", 120, 3)).status, 200u);
    for (int round = 0; round < 2; ++round) {
        std::string askedInEnglish = gameRequest(everyResult);
        askedInEnglish.insert(askedInEnglish.size() - 2, "Accept-Language: en-US,en;q=0.9\r\n");
        const HttpAnswer english = exchange(server->port(), askedInEnglish);
        EXPECT_EQ(english.status, 200u);
        EXPECT_NE(english.body.find("<h1>The best of all time</h1>"), std::string::npos);
        const HttpAnswer russian = get(everyResult);
        EXPECT_NE(russian.body.find("<h1>Лучшие за всё время</h1>"), std::string::npos);
    }
}

// Catches a store that answers before writing, or loses the name's letters on the way.
TEST_P(ScoreServerTest, StoresAValidResultAndShowsItOnThePage) {
    start();
    HttpAnswer stored = get(submission("\xC8\xE3\xEE\xF0\xFC/x", 120, 3));
    EXPECT_EQ(stored.status, 200u);
    EXPECT_EQ(stored.reason, "OK");
    const auto results = storedResults(database);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "Игорь/x");
    EXPECT_EQ(results[0].score, 120);
    EXPECT_EQ(results[0].level, 3);
    HttpAnswer page = get(everyResult);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<td>Игорь/x</td><td class=\"number\">120</td>"), std::string::npos);
}

struct BadTarget {
    std::string target;
    unsigned status;
    std::string reason;
};

// Catches a bad field that gets stored, or a refusal without its reason in the status line and
// the body.
TEST_P(ScoreServerTest, RefusesEachBadFieldAndStoresNothing) {
    start();
    const std::vector<BadTarget> cases{
        {"/vintor3/vintorik3.php?score=1&level=1", 400, "name is missing"},
        {"/vintor3/vintorik3.php?name=&score=1&level=1", 400, "name is empty"},
        {submission(std::string(37, 'a'), 1, 1), 400, "name is longer than 36 characters"},
        {submission("a\tb", 1, 1), 400, "name has control characters"},
        {"/vintor3/vintorik3.php?name=%E&score=1&level=1", 400, "name has a bad percent-encoding"},
        {"/vintor3/vintorik3.php?name=a&score=ten&level=1", 400,
         "score is not a whole number from 0 to 2147483647"},
        {"/vintor3/vintorik3.php?name=a&score=-5&level=1", 400,
         "score is not a whole number from 0 to 2147483647"},
        {"/vintor3/vintorik3.php?name=a&score=99999999999&level=1", 400,
         "score is not a whole number from 0 to 2147483647"},
        {submission("a", 1, 0), 400, "level is not a whole number from 1 to 1000"},
        {submission("a", 1, 1001), 400, "level is not a whole number from 1 to 1000"},
        {submission("a", 221, 1), 422, "score is out of reach at level 1"},
        {"/vintor3/other.php", 404, "Not Found"},
        {"/vintor3/index.php?period=year", 400, "period is not day, week or all"},
    };
    for (const BadTarget& c : cases) {
        HttpAnswer answer = get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target;
        EXPECT_EQ(answer.reason, c.reason) << c.target;
        EXPECT_EQ(answer.body, c.reason + "\n") << c.target;
    }
    EXPECT_EQ(storedCount(database), 0);
}

// Catches SQL built from text: quotes and statements in a name are stored as they are, and
// the table survives them.
TEST_P(ScoreServerTest, StoresInjectionAttemptsLiterally) {
    start();
    const std::vector<std::string> names{"x'); DROP TABLE results;--", "a\" OR \"1\"=\"1",
                                         "'; DELETE FROM results; --", "\\'%_"};
    for (const std::string& name : names) {
        EXPECT_EQ(get(submission(name, 10, 2)).status, 200u) << name;
    }
    std::vector<std::string> stored;
    for (const StoredResult& result : storedResults(database)) {
        stored.push_back(result.name);
    }
    EXPECT_EQ(stored, names);
}

// Catches a page that lets a name's markup through.
TEST_P(ScoreServerTest, EscapesNamesOnThePage) {
    start();
    ASSERT_EQ(get(submission("<b>x</b>&'\"", 10, 2)).status, 200u);
    const std::string page = get(everyResult).body;
    EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;&amp;&#39;&quot;"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
}

// Catches periods that take the wrong stretch of time, or a switch that does not link the
// other periods.
TEST_P(ScoreServerTest, ShowsEachPeriodsResultsOnly) {
    const UtcMicros now = utcMicrosNow();
    start();
    insertResult(database, "hourAgo", 30, 3, now - hourMicros);
    insertResult(database, "twoDaysAgo", 20, 3, now - 2 * dayMicros);
    insertResult(database, "monthAgo", 10, 3, now - 30 * dayMicros);
    const std::vector<std::pair<std::string, std::vector<bool>>> periods{
        {"?period=day&verified=0", {true, false, false}},
        {"?period=week&verified=0", {true, true, false}},
        {"?period=all&verified=0", {true, true, true}},
        {"?verified=0", {true, true, true}},
    };
    for (const auto& [query, shown] : periods) {
        const std::string page = get("/vintor3/index.php" + query).body;
        EXPECT_EQ(page.find(">hourAgo<") != std::string::npos, shown[0]) << query;
        EXPECT_EQ(page.find(">twoDaysAgo<") != std::string::npos, shown[1]) << query;
        EXPECT_EQ(page.find(">monthAgo<") != std::string::npos, shown[2]) << query;
    }
    const std::string dayPage = get("/vintor3/index.php?period=day&verified=0").body;
    EXPECT_NE(dayPage.find("href=\"?period=week&amp;verified=0\""), std::string::npos);
    EXPECT_NE(dayPage.find("href=\"?period=all&amp;verified=0\""), std::string::npos);
    EXPECT_EQ(dayPage.find("href=\"?period=day&amp;verified=0\""), std::string::npos);
}

// Catches ties ordered by name or id alone, and a highlight on the wrong row.
TEST_P(ScoreServerTest, OrdersTiesByTheEarliestResultAndMarksTheNewest) {
    const UtcMicros now = utcMicrosNow();
    start();
    insertResult(database, "later", 50, 5, now - 2 * hourMicros);
    insertResult(database, "earlier", 50, 5, now - 3 * hourMicros);
    ASSERT_EQ(get(submission("best", 60, 5)).status, 200u);
    ASSERT_EQ(get(submission("newest", 50, 5)).status, 200u);
    const std::string page = get(everyResult).body;
    const std::size_t best = page.find(">best<");
    const std::size_t earlier = page.find(">earlier<");
    const std::size_t later = page.find(">later<");
    const std::size_t newest = page.find(">newest<");
    ASSERT_NE(newest, std::string::npos);
    EXPECT_LT(best, earlier);
    EXPECT_LT(earlier, later);
    EXPECT_LT(later, newest);
    const std::size_t newestRow = page.rfind("<tr", newest);
    // Only the newest row is marked.
    EXPECT_EQ(page.find("<tr class=\"newest\""), newestRow);
}

// Catches a limit that does not hold, or that also counts page reads.
TEST_P(ScoreServerTest, RefusesSubmissionsPastTheRateLimit) {
    start(3);
    for (int sent = 0; sent < 3; ++sent) {
        EXPECT_EQ(get(submission("a", 1, 1)).status, 200u);
        EXPECT_EQ(get("/vintor3/index.php").status, 200u);
    }
    HttpAnswer refused = get(submission("a", 1, 1));
    EXPECT_EQ(refused.status, 429u);
    // Three a minute: a token comes back every 20 seconds.
    EXPECT_EQ(refused.headers["retry-after"], "20");
    EXPECT_EQ(storedCount(database), 3);
}

// Catches a server that serves other methods or crashes on bytes that are no HTTP.
TEST_P(ScoreServerTest, AnswersOtherMethodsMalformedRequestsAndHugeHeaders) {
    start();
    HttpAnswer post =
        exchange(server->port(),
                 "POST /vintor3/vintorik3.php?name=a&score=1&level=1 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(post.status, 405u);
    EXPECT_EQ(post.headers["allow"], "GET, HEAD");
    HttpAnswer garbage = exchange(server->port(), "\x01\x02 nonsense\r\n\r\n");
    EXPECT_EQ(garbage.status, 400u);
    EXPECT_EQ(garbage.headers["cache-control"], "no-store");
    HttpAnswer hugeHeader =
        exchange(server->port(), "GET /vintor3/index.php HTTP/1.1\r\nHost: x\r\nX-Filler: " +
                                     std::string(64 * 1024, 'a') + "\r\n\r\n");
    EXPECT_EQ(hugeHeader.status, 431u);
    HttpAnswer hugeTarget =
        exchange(server->port(), gameRequest("/vintor3/index.php?" + std::string(4000, 'a')));
    EXPECT_TRUE(hugeTarget.status == 414u || hugeTarget.status == 431u) << hugeTarget.status;
    EXPECT_EQ(storedCount(database), 0);
    EXPECT_EQ(get("/vintor3/index.php").status, 200u);
}

// Catches a session that serves one request a connection, which costs a handshake per read.
TEST_P(ScoreServerTest, KeepsTheConnectionForTheNextRequest) {
    start();
    const std::string request = gameRequest("/vintor3/index.php");
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server->port()});
    boost::asio::write(socket, boost::asio::buffer(request + request));
    std::string received;
    boost::system::error_code error;
    std::array<char, 4096> chunk{};
    while (received.find("</html>", received.find("</html>") + 1) == std::string::npos && !error) {
        received.append(chunk.data(), socket.read_some(boost::asio::buffer(chunk), error));
    }
    EXPECT_FALSE(error) << error.message();
}

// Catches a slow client that holds its connection for ever, and connections past the cap that
// are kept.
TEST_P(ScoreServerTest, HangsUpOnSilentClientsAndPastTheConnectionCap) {
    start(0, {.timeout = std::chrono::milliseconds(300), .connections = 2});
    boost::asio::io_context context;
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                  server->port());
    boost::asio::ip::tcp::socket first(context);
    boost::asio::ip::tcp::socket second(context);
    boost::asio::ip::tcp::socket third(context);
    first.connect(endpoint);
    second.connect(endpoint);
    third.connect(endpoint);
    std::array<char, 16> chunk{};
    boost::system::error_code error;
    // The third is past the cap and is closed at once, long before any timeout.
    boost::asio::read(third, boost::asio::buffer(chunk), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    // The first two said nothing and are closed when their time is up.
    boost::asio::read(first, boost::asio::buffer(chunk), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    boost::asio::read(second, boost::asio::buffer(chunk), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    // Their places are free again.
    EXPECT_EQ(get("/vintor3/index.php").status, 200u);
}

// Catches a group commit that loses or answers wrongly for results sent together.
TEST_P(ScoreServerTest, StoresEveryResultSentAtOnce) {
    start();
    constexpr int senders = 8;
    constexpr int each = 10;
    std::vector<std::thread> threads;
    std::atomic<int> accepted{0};
    for (int sender = 0; sender < senders; ++sender) {
        threads.emplace_back([&, sender] {
            for (int sent = 0; sent < each; ++sent) {
                HttpAnswer answer = exchange(
                    server->port(), gameRequest(submission("p" + std::to_string(sender), sent, 1)));
                accepted += answer.status == 200u ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(accepted.load(), senders * each);
    EXPECT_EQ(storedCount(database), senders * each);
    EXPECT_GE(server->scores().commits(), 1u);
}

// Catches a server that stays broken, or crashes, once the database has dropped its connections,
// as it does when it restarts.
TEST_P(ScoreServerTest, CarriesOnWhenTheDatabaseDropsItsConnections) {
    if (GetParam() != Backend::postgresql) {
        GTEST_SKIP() << "a SQLite file has no connection to lose";
    }
    start();
    ASSERT_EQ(get(submission("before", 10, 2)).status, 200u);
    ASSERT_EQ(get("/vintor3/index.php").status, 200u);
    {
        soci::session admin;
        connectDatabase(admin, database);
        admin << "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                 " WHERE pid <> pg_backend_pid() AND datname = current_database()";
    }
    EXPECT_EQ(get(submission("after", 20, 2)).status, 200u);
    const std::string page = get("/vintor3/index.php?period=day&verified=0").body;
    EXPECT_NE(page.find(">after<"), std::string::npos);
    EXPECT_NE(page.find(">before<"), std::string::npos);
}

struct HttpCase {
    std::string request;
    unsigned status;
    std::string field;
    std::string value;
};

// Catches HEAD refused or sent with a body, HTTP/1.1 without Host served, and a 405 that does
// not say what is allowed.
TEST_P(ScoreServerTest, AnswersHeadLikeGetAndHoldsToHttpBasics) {
    start();
    const std::string pageLength = std::to_string(get("/vintor3/index.php").body.size());
    const std::vector<HttpCase> cases{
        {"HEAD /vintor3/index.php HTTP/1.1\r\nHost: x\r\n\r\n", 200, "content-length", pageLength},
        {"GET /vintor3/index.php HTTP/1.1\r\n\r\n", 400, "content-type",
         "text/plain; charset=utf-8"},
        {"GET /vintor3/index.php HTTP/1.0\r\n\r\n", 200, "content-length", pageLength},
        {"DELETE /vintor3/index.php HTTP/1.1\r\nHost: x\r\n\r\n", 405, "allow", "GET, HEAD"},
    };
    for (const HttpCase& c : cases) {
        HttpAnswer answer = exchange(server->port(), c.request);
        EXPECT_EQ(answer.status, c.status) << c.request;
        EXPECT_EQ(answer.headers[c.field], c.value) << c.request;
        if (c.request.starts_with("HEAD")) {
            EXPECT_TRUE(answer.body.empty());
        }
    }
}

// Catches one client address that takes every connection of the server from the others.
TEST_P(ScoreServerTest, LimitsConnectionsPerClientAddress) {
    start(0, {.connectionsPerAddress = 3});
    boost::asio::io_context context;
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                  server->port());
    std::vector<boost::asio::ip::tcp::socket> held;
    for (int index = 0; index < 4; ++index) {
        held.emplace_back(context).connect(endpoint);
    }
    std::array<char, 16> chunk{};
    boost::system::error_code error;
    // The fourth from 127.0.0.1 is closed at once, long before any timeout.
    boost::asio::read(held.back(), boost::asio::buffer(chunk), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    EXPECT_EQ(exchange(server->port(), gameRequest("/vintor3/index.php"), "127.0.0.2").status,
              200u);
    EXPECT_TRUE(exchange(server->port(), gameRequest("/vintor3/index.php")).closed);
}

/// The PROXY protocol header (version 2) a proxy sends ahead of a connection from `client`.
std::string proxyHeader(const std::string& client) {
    const auto address = boost::asio::ip::make_address_v4(client).to_bytes();
    std::string header{"\r\n\r\n\0\r\nQUIT\n\x21\x11\x00\x0C", 16};
    header.append(address.begin(), address.end());
    // The proxy's own address and both ports.
    return header + std::string("\x7F\x00\x00\x01\x30\x39\x1F\x95", 8);
}

/// A submission whose X-Forwarded-For field says `forwardedFor`.
std::string forwardedSubmission(const std::string& forwardedFor) {
    std::string request = gameRequest(submission("a", 1, 1));
    request.insert(request.size() - 2, "X-Forwarded-For: " + forwardedFor + "\r\n");
    return request;
}

// Catches a proxy whose clients all share one cap and one rate, or a proxy's word on its client
// believed from any peer.
TEST_P(ScoreServerTest, CountsTheClientATrustedProxyNamesAndNoOtherPeers) {
    const std::string proxy = "127.0.0.2";
    start(2,
          {.connectionsPerAddress = 2, .trustedProxies = {boost::asio::ip::make_address(proxy)}});
    boost::asio::io_context context;
    std::vector<boost::asio::ip::tcp::socket> held;
    for (int index = 0; index < 3; ++index) {
        boost::asio::ip::tcp::socket& socket = held.emplace_back(context);
        socket.open(boost::asio::ip::tcp::v4());
        socket.bind({boost::asio::ip::make_address(proxy), 0});
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), server->port()});
        boost::asio::write(socket, boost::asio::buffer(proxyHeader("192.0.2.1")));
    }
    std::array<char, 16> chunk{};
    boost::system::error_code error;
    // The third for 192.0.2.1 is closed at once; the proxy itself, with three open, is not capped.
    boost::asio::read(held.back(), boost::asio::buffer(chunk), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    const std::string page = gameRequest("/vintor3/index.php");
    EXPECT_EQ(exchange(server->port(), proxyHeader("192.0.2.2") + page, proxy).status, 200u);
    EXPECT_EQ(exchange(server->port(), page, proxy).status, 200u);
    const std::vector<std::pair<std::string, unsigned>> trusted{{"203.0.113.9, 192.0.2.5", 200},
                                                                {"192.0.2.5", 200},
                                                                {"192.0.2.5", 429},
                                                                {"192.0.2.6", 200}};
    for (const auto& [forwardedFor, status] : trusted) {
        EXPECT_EQ(exchange(server->port(), forwardedSubmission(forwardedFor), proxy).status, status)
            << forwardedFor;
    }
    // From a peer that is no trusted proxy, both are the client's own words: not believed.
    const std::vector<std::pair<std::string, unsigned>> untrusted{
        {"192.0.2.7", 200}, {"192.0.2.8", 200}, {"192.0.2.9", 429}};
    for (const auto& [forwardedFor, status] : untrusted) {
        EXPECT_EQ(exchange(server->port(), forwardedSubmission(forwardedFor)).status, status)
            << forwardedFor;
    }
    // A malformed request: answered 400, or reset before the answer is read, as the server hangs
    // up with the rest of the bytes unread.
    const HttpAnswer spoofed = exchange(server->port(), proxyHeader("192.0.2.3") + page);
    EXPECT_TRUE(spoofed.closed || spoofed.status == 400u) << spoofed.status;
}

// Catches a server whose page, rendered before another server stored the sender's result,
// leaves that result out or marks someone else's.
TEST_P(ScoreServerTest, ShowsTheSendersResultFromAnotherServer) {
    start();
    RunningServer other(database, 0, {}, {}, {.ticketKeyFile = keyFile()});
    const auto otherPage = [&](const std::string& cookies) {
        return exchange(other.port(), gameRequest("/vintor3/index.php", cookies)).body;
    };
    ASSERT_EQ(otherPage("").find(">mine<"), std::string::npos);
    HttpAnswer mine = get(submission("mine", 40, 4));
    ASSERT_EQ(mine.status, 200u);
    const std::string cookie = resultCookieOf(mine);
    ASSERT_EQ(exchange(other.port(), gameRequest(submission("newer", 30, 4))).status, 200u);
    const std::string page = otherPage("theme=dark; " + cookie);
    const std::size_t row = page.rfind("<tr", page.find(">mine<"));
    EXPECT_EQ(page.find("<tr class=\"yours\""), row);
    EXPECT_NE(page.find("ваш результат", row), std::string::npos);
    EXPECT_EQ(page.find("<tr class=\"newest\""), std::string::npos);
}

// Catches a store that gives up on a lock at once (settings lost on reconnecting) or waits on
// it past the deadline.
TEST(SQLiteFault, RefusesPastAHeldWriteLockThenWaitsOutAShortOne) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vintor-scores-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "scores.db").string();
    RunningServer server(database, 0);
    soci::session locker;
    connectDatabase(locker, database);
    locker << "BEGIN IMMEDIATE";
    const auto sent = std::chrono::steady_clock::now();
    HttpAnswer refused = exchange(server.port(), gameRequest(submission("held", 10, 2)));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3));
    EXPECT_EQ(refused.status, 503u);
    EXPECT_EQ(refused.headers["retry-after"], "5");
    locker << "COMMIT";
    locker << "BEGIN IMMEDIATE";
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        locker << "COMMIT";
    });
    EXPECT_EQ(exchange(server.port(), gameRequest(submission("short", 10, 2))).status, 200u);
    release.join();
    EXPECT_EQ(storedCount(database), 1);
    std::filesystem::remove_all(folder);
}

struct FaultStep {
    /// Sent to every process of the database first, unless empty.
    std::string signal;
    unsigned submissionStatus;
    /// The page read before the fault comes back unchanged.
    bool pageAsBefore;
};

// Catches requests that hang on a stopped database, results stored after their senders heard
// they were not, and a server that needs a restart once the database is back.
TEST_P(ScoreServerTest, AnswersInTimeWhileTheDatabaseIsStoppedAndCarriesOnAfter) {
    if (GetParam() != Backend::postgresql) {
        GTEST_SKIP() << "a SQLite file cannot be stopped";
    }
    start();
    ASSERT_EQ(get(submission("before", 10, 2)).status, 200u);
    const std::string before = get(everyResult).body;
    // Whatever happens below, the database runs again for the tests after this one.
    const std::shared_ptr<void> thaw(nullptr, [](void*) { signalPostgresql("CONT"); });
    const std::vector<FaultStep> steps{
        {"STOP", 503, true},
        {"", 503, true},
        {"CONT", 200, false},
    };
    int stored = 1;
    for (const FaultStep& step : steps) {
        if (!step.signal.empty()) {
            signalPostgresql(step.signal);
        }
        auto sent = std::chrono::steady_clock::now();
        HttpAnswer answer = get(submission("during", 20, 2));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << step.signal;
        EXPECT_EQ(answer.status, step.submissionStatus) << step.signal;
        EXPECT_EQ(answer.headers.count("retry-after"), step.submissionStatus == 503 ? 1u : 0u);
        stored += answer.status == 200u ? 1 : 0;
        // Once the database is back, the read it held up may take a moment more to finish, and
        // until then the last page stands in for it; the next one shows the new result.
        const auto freshBy = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        HttpAnswer page;
        do {
            sent = std::chrono::steady_clock::now();
            page = get(everyResult);
            EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3))
                << step.signal;
        } while (!step.pageAsBefore && page.body.find(">during<") == std::string::npos &&
                 std::chrono::steady_clock::now() < freshBy);
        EXPECT_EQ(page.status, 200u) << step.signal;
        EXPECT_EQ(page.body == before, step.pageAsBefore) << step.signal;
        EXPECT_EQ(page.body.find(">during<") != std::string::npos, !step.pageAsBefore);
    }
    EXPECT_EQ(storedCount(database), stored);
}

/// Sets or clears the immutable attribute of `files` (as root, on a file system that has it):
/// a SQLite file that nothing can write, not even through connections already open.
bool makeImmutable(const std::vector<std::string>& files, bool immutable) {
    std::string command = immutable ? "chattr +i" : "chattr -i";
    for (const std::string& file : files) {
        command += " '" + file + "'";
    }
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

/// Stops the database taking writes: the SQLite file and its log made immutable, or every
/// PostgreSQL process stopped. What it returns takes the fault away again; empty when the fault
/// cannot be made here.
std::function<void()> stopWrites(Backend backend, const std::string& database) {
    if (backend == Backend::postgresql) {
        signalPostgresql("STOP");
        return [] { signalPostgresql("CONT"); };
    }
    const std::vector<std::string> files{database, database + "-wal"};
    if (!makeImmutable(files, true)) {
        return {};
    }
    return [files] { makeImmutable(files, false); };
}

// Catches a health check that passes while results cannot be stored, or that stays failed once
// the database takes writes again.
TEST_P(ScoreServerTest, HealthFollowsWhetherTheDatabaseTakesWrites) {
    start();
    const std::string health = "/vintor3/health";
    EXPECT_EQ(get(health).status, 200u);
    EXPECT_EQ(exchange(server->port(), "HEAD /vintor3/health HTTP/1.1\r\nHost: x\r\n\r\n").status,
              200u);
    // Past this the last write no longer speaks for the database: health writes for itself.
    const auto writeForgotten = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    };
    {
        const std::function<void()> repair = stopWrites(GetParam(), database);
        if (!repair) {
            GTEST_SKIP() << "no immutable files here (needs root and a file system with them)";
        }
        // Whatever happens below, the database takes writes again for the tests after this one.
        const std::shared_ptr<void> repaired(nullptr, [&repair](void*) { repair(); });
        writeForgotten();
        HttpAnswer failing = get(health);
        EXPECT_EQ(failing.status, 503u);
        EXPECT_TRUE(failing.body.starts_with("the database cannot be written: ")) << failing.body;
        EXPECT_EQ(get(submission("lost", 10, 2)).status, 503u);
        EXPECT_EQ(get(health).status, 503u);
    }
    writeForgotten();
    const auto healthy = [&] { return get(health).status == 200u; };
    EXPECT_TRUE(e2e::waitUntil(healthy, std::chrono::seconds(10)));
    EXPECT_EQ(get(submission("kept", 10, 2)).status, 200u);
}

// Catches a server that starts on a database it cannot write, passing health checks while it
// refuses every result.
TEST(ScoreServerProgram, RefusesToStartOnADatabaseItCannotWrite) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vintor-scores-unwritable-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "scores.db").string();
    { ScoreStore made(database); }
    if (!makeImmutable({database}, true)) {
        GTEST_SKIP() << "no immutable files here (needs root and a file system with them)";
    }
    const std::string log = (folder / "server.log").string();
    std::optional<int> exitCode;
    {
        e2e::Program program(VINTOR_SCORES_PROGRAM, {}, log,
                             {"--listen", "127.0.0.1:0", "--db", database});
        exitCode = program.waitForExit(std::chrono::seconds(30));
    }
    makeImmutable({database}, false);
    EXPECT_EQ(exitCode, 1);
    std::ifstream said(log);
    const std::string text((std::istreambuf_iterator<char>(said)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("vintor-scores: the database cannot be written: "), std::string::npos)
        << text;
    std::filesystem::remove_all(folder);
}

// Catches a page request that waits on a database that does not answer although a page is kept,
// and a kept page that does not say when it was read.
TEST_P(ScoreServerTest, SendsTheKeptPageAtOnceWhileTheDatabaseIsHeld) {
    if (GetParam() != Backend::postgresql) {
        GTEST_SKIP() << "a SQLite file cannot be held";
    }
    start();
    ASSERT_EQ(get(submission("kept", 10, 2)).status, 200u);
    const std::string kept = get(everyResult).body;
    const std::size_t readAt = kept.find("<p class=\"made\">Таблица на ");
    ASSERT_NE(readAt, std::string::npos);
    const std::shared_ptr<void> thaw(nullptr, [](void*) { signalPostgresql("CONT"); });
    signalPostgresql("STOP");
    // Older than a second: each read finds it stale and a read starts behind it, which hangs.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (int read = 0; read < 3; ++read) {
        HttpAnswer page = get(everyResult);
        EXPECT_EQ(page.status, 200u);
        EXPECT_EQ(page.body, kept) << "the kept page, with the time it was read";
    }
}

/// A port on the loopback interface that nothing listens on right now.
unsigned short freePort() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

// Catches a server that a closed terminal kills, leaving its write-ahead log behind.
TEST(ScoreServerProgram, StopsCleanlyOnHangup) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vintor-scores-hangup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "scores.db").string();
    const unsigned short port = freePort();
    e2e::Program program(VINTOR_SCORES_PROGRAM, {}, (folder / "server.log").string(),
                         {"--listen", "127.0.0.1:" + std::to_string(port), "--db", database});
    const auto serving = [port] {
        try {
            return test::exchange(port, gameRequest("/vintor3/index.php")).status == 200u;
        } catch (const boost::system::system_error&) {
            return false;
        }
    };
    ASSERT_TRUE(e2e::waitUntil(serving, std::chrono::seconds(30)));
    ASSERT_EQ(test::exchange(port, gameRequest(submission("kept", 10, 2))).status, 200u);
    ASSERT_TRUE(std::filesystem::exists(database + "-wal"));
    ::kill(program.pid(), SIGHUP);
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_FALSE(std::filesystem::exists(database + "-wal"));
    EXPECT_EQ(storedCount(database), 1);
    std::filesystem::remove_all(folder);
}

/// The permission bits of `file`.
std::filesystem::perms permissionsOf(const std::string& file) {
    return std::filesystem::status(file).permissions() & std::filesystem::perms::mask;
}

/// Read and write for the owner, nothing for anyone else.
constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Catches a key file or a SQLite database (or its log) that other local users can read: with
// the key they mint tickets, with the database the results' tokens. The umask of a shell is the
// usual 022, which leaves new files readable by all.
TEST_P(ScoreServerTest, KeepsTheTicketKeyAndTheSQLiteFilesToTheirOwner) {
    const mode_t umask = ::umask(022);
    start();
    ::umask(umask);
    ASSERT_EQ(get(submission("private", 10, 2)).status, 200u);
    std::vector<std::string> files{keyFile()};
    if (GetParam() == Backend::sqlite) {
        files.insert(files.end(), {database, database + "-wal", database + "-shm"});
    }
    for (const std::string& file : files) {
        EXPECT_EQ(permissionsOf(file), ownerOnly) << file;
    }
    EXPECT_FALSE(databaseHoldsAKey(database));
}

struct KeyFileCase {
    const char* name;
    /// What the file holds; none for no file.
    std::optional<std::string> text;
    std::filesystem::perms mode;
    std::string problem;
};

// Catches a server that signs with a key others may have read, that reads a damaged key file as
// a key, or that signs with a key of its own while the other servers on its database sign with
// another, whose tickets they would all refuse.
TEST_P(ScoreServerTest, RefusesToStartOnAKeyFileOpenToOthersDamagedOrNotTheOtherServers) {
    { ScoreStore first(database, storeSetup()); }
    const std::string hex(64, 'a');
    const std::vector<KeyFileCase> cases{
        {"group may read", hex + "\n", ownerOnly | std::filesystem::perms::group_read,
         "is open to other users than its owner (mode 0640)"},
        {"others may write", hex + "\n", ownerOnly | std::filesystem::perms::others_write,
         "is open to other users than its owner (mode 0602)"},
        {"short", hex.substr(1) + "\n", ownerOnly, "does not hold a key"},
        {"long", hex + "a\n", ownerOnly, "does not hold a key"},
        {"no hex", std::string(64, 'g') + "\n", ownerOnly, "does not hold a key"},
        {"another key than the first server's", hex + "\n", ownerOnly,
         "holds another key than the other servers on this database"},
        {"missing after the first server made one", std::nullopt, ownerOnly, "is missing"},
    };
    const std::string file = (folder / "other.key").string();
    for (const KeyFileCase& c : cases) {
        std::filesystem::remove(file);
        if (c.text) {
            std::ofstream(file) << *c.text;
            std::filesystem::permissions(file, c.mode);
        }
        try {
            ScoreStore refused(database, {.ticketKeyFile = file});
            ADD_FAILURE() << c.name << ": started";
        } catch (const std::runtime_error& error) {
            const std::string said = error.what();
            EXPECT_NE(said.find("the ticket key file " + file + " " + c.problem), std::string::npos)
                << c.name << ": " << said;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Catches tickets issued at once past the pace of games, a refusal without the time to wait,
// a wait that is not enough, and one address's tickets held against another.
TEST_P(ScoreServerTest, IssuesTicketsToOneAddressAtThePaceOfGames) {
    if (GetParam() == Backend::postgresql) {
        GTEST_SKIP() << "issuing tickets asks nothing of the database";
    }
    start(30);
    const std::string ask =
        "POST /vintor3/ticket HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    for (int issued = 0; issued < 10; ++issued) {
        ASSERT_EQ(exchange(server->port(), ask).status, 200u) << issued;
    }
    HttpAnswer refused = exchange(server->port(), ask);
    EXPECT_EQ(refused.status, 429u);
    const int wait = std::atoi(refused.headers["retry-after"].c_str());
    EXPECT_TRUE(wait >= 9 && wait <= 10) << refused.headers["retry-after"];
    EXPECT_EQ(exchange(server->port(), ask, "127.0.0.2").status, 200u);
    std::this_thread::sleep_for(std::chrono::seconds(wait));
    EXPECT_EQ(exchange(server->port(), ask).status, 200u);
    EXPECT_EQ(exchange(server->port(), ask).status, 429u);
}

// Catches tickets and results timed by this machine's clock when the database's differs: a
// ticket of a server whose clock lags would give a head start, and honest results stored by
// one whose clock runs ahead would be refused as too soon.
TEST_P(ScoreServerTest, TimesTicketsAndResultsByTheDatabasesClock) {
    constexpr UtcMicros databaseAhead = 10 * 60 * 1'000'000LL;
    databaseClock = [] { return utcMicrosNow() + databaseAhead; };
    start();
    const UtcMicros before = utcMicrosNow();
    const HttpAnswer ticket =
        exchange(server->port(),
                 "POST /vintor3/ticket HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(get(submission("timed", 10, 2)).status, 200u);
    const UtcMicros after = utcMicrosNow();
    const std::optional<score_protocol::TicketFields> fields =
        score_protocol::readTicket(ticket.body);
    ASSERT_TRUE(fields.has_value()) << ticket.body;
    // The clock read round its reads, and the ticket's time in whole milliseconds.
    constexpr UtcMicros slack = 1000;
    EXPECT_GE(fields->issuedMs * 1000, before + databaseAhead - slack);
    EXPECT_LE(fields->issuedMs * 1000, after + databaseAhead + slack);
    const std::vector<StoredResult> stored = storedResults(database);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_GE(stored[0].createdAt, before + databaseAhead - slack);
    EXPECT_LE(stored[0].createdAt, after + databaseAhead + slack);
}

// Catches a reading of PostgreSQL's clock in the wrong unit or without its round trip, and a
// SQLite database asked for a clock that is this machine's.
TEST_P(ScoreServerTest, ReadsTheDatabasesClockOnlyWhereItIsAnotherMachines) {
    const DatabaseClock::Reading reading = databaseClockReading(database);
    ASSERT_EQ(static_cast<bool>(reading), GetParam() == Backend::postgresql);
    if (reading) {
        // The test's PostgreSQL runs on this machine, by this clock.
        const DatabaseClock clock(reading);
        EXPECT_LT(std::llabs(clock.offsetMicros()), 1'000'000LL);
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, ScoreServerTest, testing::Values(Backend::sqlite));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ScoreServerTest, testing::Values(Backend::postgresql));

} // namespace
} // namespace vintor::server::test
