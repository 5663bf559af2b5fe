// Records handed in to a running vintor-scores over loopback, as the game hands them in. Each
// client first stores results of a scripted game, as many as it can hand records in for; then,
// once every client says "ready" on standard error, it hands in their records for the time
// given, and the verdicts a second are printed with what the record holds. The game has no
// ticket of the server's, so each record is judged by its ticket and refused without a re-play:
// bench_server_tickets measures the re-play's CPU. Storing the results first keeps their commits
// out of the timed part, which measures the records alone.
// bench/server_load.sh runs it alone and beside wrk's page reads and submissions.
//   bench_server_uploads PORT SECONDS CLIENTS

#include "replay_upload.h"
#include "support/played_game.h"

#include <atomic>
#include <barrier>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

/// An average player: a few minutes of play past level 6, bonuses taken.
const vintor::test::PlayStyle player{.seed = 102, .shootUntilLevel = 6, .takeBonuses = true};
/// Results each client stores for every second it will hand records in: more than one client
/// gets verified in a second on this machine.
constexpr int resultsPerSecond = 400;

struct Tally {
    std::mutex lock;
    /// Answers to the records by status, and how many said "verified".
    std::map<unsigned, long> byStatus;
    long verified = 0;
    /// Clients that ran out of results before the time was up.
    int ranOut = 0;
};

/// One client on one kept-alive connection from an address of its own, so that wrk's
/// connections from 127.0.0.1 take none of its places under the server's cap per address.
class Client {
public:
    explicit Client(unsigned short port) : socket(context) {
        socket.open(asio::ip::tcp::v4());
        socket.bind({asio::ip::make_address("127.0.0.2"), 0});
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }

    /// The result cookie of a newly stored result of `game`.
    std::string storeResult(const vintor::test::PlayedGame& game) {
        http::request<http::empty_body> submit{
            http::verb::get,
            "/vintor3/vintorik3.php?name=bench&score=" + std::to_string(game.score) +
                "&level=" + std::to_string(game.level),
            11};
        submit.set(http::field::host, "127.0.0.1");
        const http::response<http::string_body> stored = exchange(submit);
        const std::string cookie(stored[http::field::set_cookie]);
        return cookie.substr(0, cookie.find(';'));
    }

    http::response<http::string_body> handIn(const std::string& cookie, const std::string& record) {
        return exchange(vintor::bench::replayUpload(cookie, record));
    }

private:
    template <class Request> http::response<http::string_body> exchange(const Request& request) {
        http::write(socket, request);
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        return response;
    }

    asio::io_context context;
    asio::ip::tcp::socket socket;
    boost::beast::flat_buffer buffer;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PORT SECONDS CLIENTS\n", argv[0]);
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
    const int seconds = std::atoi(argv[2]);
    const int clients = std::atoi(argv[3]);
    const vintor::test::PlayedGame game = vintor::test::playGames({player}).back();
    const std::string record(game.record.begin(), game.record.end());
    Tally tally;
    Clock::time_point start;
    std::barrier ready(clients, [&]() noexcept {
        std::fprintf(stderr, "ready\n");
        start = Clock::now();
    });
    std::vector<std::thread> threads;
    for (int index = 0; index < clients; ++index) {
        threads.emplace_back([&] {
            try {
                Client client(port);
                std::vector<std::string> cookies;
                for (int stored = 0; stored < seconds * resultsPerSecond; ++stored) {
                    cookies.push_back(client.storeResult(game));
                }
                ready.arrive_and_wait();
                const Clock::time_point end = start + std::chrono::seconds(seconds);
                while (Clock::now() < end && !cookies.empty()) {
                    const auto verdict = client.handIn(cookies.back(), record);
                    cookies.pop_back();
                    const std::lock_guard guard(tally.lock);
                    ++tally.byStatus[verdict.result_int()];
                    tally.verified += verdict.body() == "verified\n" ? 1 : 0;
                }
                const std::lock_guard guard(tally.lock);
                tally.ranOut += cookies.empty() ? 1 : 0;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "a client stopped: %s\n", error.what());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    const long judged = tally.byStatus[200];
    std::printf("  records judged         %10.1f/s   (%ld in %.1f s, %ld verified; a record of %.1f"
                " min of play, %zu bytes, level %d; answers:",
                static_cast<double>(judged) / took, judged, took, tally.verified,
                static_cast<double>(game.durationMs) / 60000, game.record.size(), game.level);
    for (const auto& [status, count] : tally.byStatus) {
        std::printf(" %u×%ld", status, count);
    }
    if (tally.ranOut > 0) {
        std::printf("; %d clients ran out of results", tally.ranOut);
    }
    std::printf(")\n");
    return 0;
}
