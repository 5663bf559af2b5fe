// Records handed in to a running vintor-scores over loopback, as the game hands them in: each
// client stores the result of a scripted game and hands in its record, over and over, for the
// time given, and the verdicts a second are printed with what the record holds.
// bench/server_load.sh runs it alone and beside wrk's page reads and submissions.
//   bench_server_uploads PORT SECONDS CLIENTS

#include "support/played_game.h"

#include <atomic>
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

struct Tally {
    std::mutex lock;
    /// Answers to the records by status, and how many said "verified".
    std::map<unsigned, long> byStatus;
    long verified = 0;
};

/// One client: a result, then its record, on one kept-alive connection, until `end`.
void handIn(unsigned short port, const vintor::test::PlayedGame& game, Clock::time_point end,
            Tally& tally) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    // From an address of their own, so that wrk's connections from 127.0.0.1 take none of their
    // places under the server's cap on connections from one address.
    socket.open(asio::ip::tcp::v4());
    socket.bind({asio::ip::make_address("127.0.0.2"), 0});
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    boost::beast::flat_buffer buffer;
    const std::string target =
        "/vintor3/vintorik3.php?name=bench&score=" + std::to_string(game.score) +
        "&level=" + std::to_string(game.level);
    const std::string record(game.record.begin(), game.record.end());
    while (Clock::now() < end) {
        http::request<http::empty_body> submit{http::verb::get, target, 11};
        submit.set(http::field::host, "127.0.0.1");
        http::write(socket, submit);
        http::response<http::string_body> stored;
        http::read(socket, buffer, stored);
        const std::string cookie(stored[http::field::set_cookie]);
        http::request<http::string_body> upload{http::verb::post, "/vintor3/replay", 11};
        upload.set(http::field::host, "127.0.0.1");
        upload.set(http::field::cookie, cookie.substr(0, cookie.find(';')));
        upload.set(http::field::content_type, "application/vnd.vintor.replay");
        upload.body() = record;
        upload.prepare_payload();
        http::write(socket, upload);
        http::response<http::string_body> verdict;
        http::read(socket, buffer, verdict);
        const std::lock_guard guard(tally.lock);
        ++tally.byStatus[verdict.result_int()];
        tally.verified += verdict.body() == "verified\n" ? 1 : 0;
    }
}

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
    Tally tally;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&] {
            try {
                handIn(port, game, end, tally);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "a client stopped: %s\n", error.what());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  records verified       %10.1f/s   (%ld in %.1f s; a record of %.1f min of play,"
                " %zu bytes, level %d; answers:",
                static_cast<double>(tally.verified) / took, tally.verified, took,
                static_cast<double>(game.durationMs) / 60000, game.record.size(), game.level);
    for (const auto& [status, count] : tally.byStatus) {
        std::printf(" %u×%ld", status, count);
    }
    std::printf(")\n");
    return 0;
}
