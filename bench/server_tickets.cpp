// What a verified result costs the score server: game tickets asked for a second over loopback
// with their latency, all from one address (held to the pace of games: most are refused) and
// each from an address of its own (as a trusted proxy names them, past the limiter's bound on
// addresses), the CPU the verifier takes per minute of play for the scripted players (the
// tireless one's game is the costliest record accepted here), and an estimate for a record just
// within the sprite-step budget.
//   bench_server_tickets [SECONDS [CLIENTS]]    (default 5 s, 4 clients)

#include "benchmark_players.h"
#include "game/replay_player.h"
#include "game/replay_verifier.h"
#include "http_server.h"
#include "score_store.h"
#include "support/played_game.h"

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

constexpr double msPerMinute = 60000;

using vintor::bench::Player;
using vintor::bench::players;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// What the asks for tickets on one connection came to.
struct Asked {
    /// Each answer's wait, in ms.
    std::vector<double> waits;
    std::size_t issued = 0;
};

/// Tickets asked for on one kept-alive connection until `end`, each from an address of its own
/// when `addressEach`, numbered from `client`, else all from the connection's.
Asked askForTickets(unsigned short port, Clock::time_point end, bool addressEach, int client) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    boost::beast::flat_buffer buffer;
    http::request<http::empty_body> ask{http::verb::post, "/vintor3/ticket", 11};
    ask.set(http::field::host, "127.0.0.1");
    ask.prepare_payload();
    Asked asked;
    for (std::uint32_t count = 0; Clock::now() < end; ++count) {
        if (addressEach) {
            // 10.C.X.Y: the client's own block of 65,536 addresses, one after another.
            ask.set("X-Forwarded-For", "10." + std::to_string(client) + "." +
                                           std::to_string(count >> 8U & 0xFFU) + "." +
                                           std::to_string(count & 0xFFU));
        }
        const Clock::time_point sent = Clock::now();
        http::write(socket, ask);
        http::response<http::string_body> ticket;
        http::read(socket, buffer, ticket);
        if (ticket.result() == http::status::ok) {
            ++asked.issued;
        } else if (ticket.result() != http::status::too_many_requests) {
            throw std::runtime_error("a ticket was refused for no rate");
        }
        asked.waits.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    return asked;
}

void benchTickets(int seconds, int clients, bool addressEach) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vintor-tickets-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        const vintor::server::ScoreCeiling ceiling;
        vintor::server::ClientLoops loops(2);
        vintor::server::ScoreStore store((folder / "scores.db").string());
        // The server's default rate limit, which holds tickets to the pace of games too.
        vintor::server::ScoreService service(store, ceiling, 30, {});
        // Loopback is the proxy that names each client.
        vintor::server::ConnectionLimits limits;
        limits.trustedProxies = {asio::ip::make_address("127.0.0.1")};
        vintor::server::HttpServer server(loops, service, {asio::ip::make_address("127.0.0.1"), 0},
                                          limits);
        vintor::server::setLogAreas({});
        server.start();
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        std::mutex lock;
        std::vector<double> waits;
        std::size_t issued = 0;
        std::vector<std::thread> threads;
        for (int index = 0; index < clients; ++index) {
            threads.emplace_back([&, index] {
                const Asked own = askForTickets(server.endpoint().port(), end, addressEach, index);
                const std::lock_guard guard(lock);
                waits.insert(waits.end(), own.waits.begin(), own.waits.end());
                issued += own.issued;
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        std::ranges::sort(waits);
        const auto at = [&](double share) {
            return waits.at(
                static_cast<std::size_t>(share * static_cast<double>(waits.size() - 1)));
        };
        std::printf("  tickets, %-14s %10.0f/s asked, %8.1f/s issued   (%zu asked by %d clients in"
                    " %d s; p50 %.3f ms, p99 %.3f ms)\n",
                    addressEach ? "an address each" : "one address",
                    static_cast<double>(waits.size()) / seconds,
                    static_cast<double>(issued) / seconds, waits.size(), clients, seconds, at(0.5),
                    at(0.99));
    }
    std::filesystem::remove_all(folder);
}

/// The sprite steps the verifier counts against its budget for `record`: each tick, every sprite.
std::int64_t spriteSteps(const std::vector<std::uint8_t>& record) {
    vintor::ReplayPlayer player(record);
    std::int64_t steps = 0;
    while (const auto event = player.next()) {
        if (event->kind == vintor::ReplayEventKind::tick) {
            steps += static_cast<std::int64_t>(player.game().sprites.count());
        }
        player.apply(*event);
    }
    return steps;
}

void benchVerification() {
    double secondsPerStep = 0;
    for (const Player& player : players) {
        const vintor::test::PlayedGame game = vintor::test::playGames({player.style}).back();
        constexpr int rounds = 3;
        double cpu = 0;
        for (int round = 0; round < rounds; ++round) {
            const double before = threadCpuSeconds();
            const vintor::ReplayVerdict verdict =
                vintor::verifyReplay(game.record, game.score, game.level);
            cpu += threadCpuSeconds() - before;
            if (!verdict.verified) {
                throw std::logic_error(verdict.reason);
            }
        }
        cpu /= rounds;
        const double minutes = static_cast<double>(game.durationMs) / msPerMinute;
        const std::int64_t steps = spriteSteps(game.record);
        secondsPerStep = std::max(secondsPerStep, cpu / static_cast<double>(steps));
        std::printf("  verified %-9s %6.1f min of play, level %2d: %7.1f ms CPU, %6.1f ms a minute"
                    " of play, %9lld sprite steps\n",
                    player.name, minutes, game.level, cpu * 1000, cpu * 1000 / minutes,
                    static_cast<long long>(steps));
    }
    // The scripted players' costliest sprite step, over the whole budget: an estimate, since a
    // record made to crowd the field may cost more a step than any played game does.
    std::printf("  a record at the budget of %lld sprite steps, at the costliest step above:"
                " about %.2f s CPU\n",
                static_cast<long long>(vintor::mostSpriteSteps),
                secondsPerStep * static_cast<double>(vintor::mostSpriteSteps));
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 4;
    if (seconds <= 0 || clients <= 0) {
        std::fprintf(stderr, "usage: %s [SECONDS [CLIENTS]]\n", argv[0]);
        return 2;
    }
    benchTickets(seconds, clients, false);
    benchTickets(seconds, clients, true);
    benchVerification();
    return 0;
}
