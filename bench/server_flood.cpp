// Honest records handed in while a few addresses flood the score server with padded records:
// each flooder (a process of its own, from an address of its own) stores a result and hands in
// a short game's record padded to 1 MiB, again at once on every 503 or 429, as fast as the
// server answers. Meanwhile honest players, each from an address of its own, store a ticketed
// game's result and hand in its record as the game does (again after Retry-After, up to four
// times in two minutes). Printed: how many honest records were judged and how long each took,
// the flood's answers, and the server's CPU over the flood (the process runs the server and the
// honest players; the flooders' sending is theirs).
//   bench_server_flood [SECONDS [FLOODERS [PLAYERS]]]    (default 60 s, 8 flooders, 4 players)

#include "game_tickets.h"
#include "http_server.h"
#include "replay_upload.h"
#include "score_store.h"
#include "server_log.h"
#include "support/played_game.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

/// What a flooder pads its record to: the largest a server takes.
constexpr std::size_t paddedBytes = std::size_t{1} << 20U;
/// Tries of an honest hand-in, and the time they may take, as the game has them.
constexpr int mostHandIns = 4;
constexpr std::chrono::minutes handInTime{2};
/// Honest players start this long into the flood, once it is at its height.
constexpr std::chrono::seconds playersStartAfter{5};

/// One kept-alive connection from `from`, opened again when the server closes it.
class Connection {
public:
    Connection(unsigned short port, std::string from) : port(port), from(std::move(from)) {}

    http::response<http::string_body> send(const http::request<http::string_body>& request) {
        for (int attempt = 0;; ++attempt) {
            try {
                if (!socket.is_open()) {
                    open();
                }
                http::write(socket, request);
                http::response<http::string_body> response;
                http::read(socket, buffer, response);
                if (!response.keep_alive()) {
                    socket.close();
                }
                return response;
            } catch (const boost::system::system_error&) {
                socket = asio::ip::tcp::socket(context);
                buffer.clear();
                if (attempt > 0) {
                    throw;
                }
            }
        }
    }

    std::string storeResult(const vintor::test::PlayedGame& game, const std::string& ticket) {
        http::request<http::string_body> submit{
            http::verb::get,
            "/vintor3/vintorik3.php?name=bench&score=" + std::to_string(game.score) +
                "&level=" + std::to_string(game.level),
            11};
        submit.set(http::field::host, "127.0.0.1");
        if (!ticket.empty()) {
            submit.set("Vintor-Ticket", ticket);
        }
        const auto stored = send(submit);
        const std::string cookie(stored[http::field::set_cookie]);
        return cookie.substr(0, cookie.find(';'));
    }

    http::response<http::string_body> handIn(const std::string& cookie, const std::string& record) {
        return send(vintor::bench::replayUpload(cookie, record));
    }

private:
    void open() {
        socket.open(asio::ip::tcp::v4());
        socket.bind({asio::ip::make_address(from), 0});
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }

    unsigned short port;
    std::string from;
    asio::io_context context;
    asio::ip::tcp::socket socket{context};
    boost::beast::flat_buffer buffer;
};

/// A flooder's life: reads the server's port from `portPipe`, floods until `seconds` are up and
/// writes its answers by status to standard output.
[[noreturn]] void flood(int portPipe, int index, int seconds) {
    const vintor::test::PlayedGame game = vintor::test::playGames({{.seed = 40U + index}}).back();
    unsigned short port = 0;
    if (::read(portPipe, &port, sizeof port) != sizeof port) {
        std::_Exit(1);
    }
    std::string padded(game.record.begin(), game.record.end());
    padded.resize(paddedBytes, '\0');
    Connection connection(port, "127.0.0." + std::to_string(10 + index));
    std::map<unsigned, long> answers;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    try {
        std::string cookie = connection.storeResult(game, {});
        while (Clock::now() < end) {
            const unsigned status = connection.handIn(cookie, padded).result_int();
            ++answers[status];
            if (status != 503 && status != 429) {
                cookie = connection.storeResult(game, {});
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "a flooder stopped: %s\n", error.what());
    }
    for (const auto& [status, count] : answers) {
        std::printf("%u %ld\n", status, count);
    }
    std::fflush(stdout);
    std::_Exit(0);
}

struct HonestOutcome {
    std::string verdict;
    double seconds = 0;
    int tries = 0;
};

/// An honest player's hand-in as the game makes it.
HonestOutcome handInHonestly(unsigned short port, const std::string& from,
                             const vintor::test::PlayedGame& game, const std::string& ticket) {
    Connection connection(port, from);
    const Clock::time_point start = Clock::now();
    const std::string cookie = connection.storeResult(game, ticket);
    const std::string record(game.record.begin(), game.record.end());
    HonestOutcome outcome;
    while (outcome.tries < mostHandIns) {
        ++outcome.tries;
        const auto answer = connection.handIn(cookie, record);
        outcome.verdict = std::to_string(answer.result_int()) + " " + answer.body();
        const unsigned status = answer.result_int();
        const std::string wait(answer[http::field::retry_after]);
        if ((status != 503 && status != 429) || wait.empty() ||
            Clock::now() + std::chrono::seconds(std::stoi(wait)) > start + handInTime) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(wait)));
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!outcome.verdict.empty() && outcome.verdict.back() == '\n') {
        outcome.verdict.pop_back();
    }
    return outcome;
}

double cpuSeconds() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int flooders = argc > 2 ? std::atoi(argv[2]) : 8;
    const int players = argc > 3 ? std::atoi(argv[3]) : 4;
    // The flooders are forked before any thread starts, each with a pipe to read its port from
    // and one to write its tally to.
    std::vector<std::pair<pid_t, int>> children;
    std::vector<int> portPipes;
    for (int index = 0; index < flooders; ++index) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return 1;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fromChild[1], STDOUT_FILENO);
            flood(toChild[0], index, seconds);
        }
        children.emplace_back(child, fromChild[0]);
        portPipes.push_back(toChild[1]);
        ::close(fromChild[1]);
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vintor-flood-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        const vintor::server::ScoreCeiling ceiling;
        vintor::server::ClientLoops loops(2);
        vintor::server::ScoreStore store((folder / "scores.db").string());
        vintor::server::ScoreService service(store, ceiling, 0, {});
        vintor::server::HttpServer server(loops, service, {asio::ip::make_address("127.0.0.1"), 0});
        vintor::server::setLogAreas({});
        server.start();
        // Tickets issued long enough ago that the games, played in virtual time, are over.
        const vintor::server::GameTickets tickets(store.ticketSecret());
        const std::int64_t issuedMs = store.now() / 1000 - 20 * 60 * 1000;
        std::vector<vintor::test::PlayStyle> styles;
        for (int index = 0; index < players; ++index) {
            const std::string ticket = tickets.issue(issuedMs);
            styles.push_back({.seed = *vintor::score_protocol::ticketSeed(ticket),
                              .ticket = ticket,
                              .shootUntilLevel = 2});
        }
        const std::vector<vintor::test::PlayedGame> games = vintor::test::playGames(styles);
        const unsigned short port = server.endpoint().port();
        const double cpuBefore = cpuSeconds();
        const Clock::time_point floodStart = Clock::now();
        for (const int pipe : portPipes) {
            (void)!::write(pipe, &port, sizeof port);
        }
        std::this_thread::sleep_for(playersStartAfter);
        std::vector<HonestOutcome> outcomes(games.size());
        std::vector<std::thread> threads;
        for (std::size_t index = 0; index < games.size(); ++index) {
            threads.emplace_back([&, index] {
                outcomes[index] = handInHonestly(port, "127.0.0." + std::to_string(50 + index),
                                                 games[index], styles[index].ticket);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        std::map<unsigned, long> floodAnswers;
        for (const auto& [child, output] : children) {
            ::waitpid(child, nullptr, 0);
            FILE* tally = ::fdopen(output, "r");
            unsigned status = 0;
            long count = 0;
            while (std::fscanf(tally, "%u %ld", &status, &count) == 2) {
                floodAnswers[status] += count;
            }
            std::fclose(tally);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - floodStart).count();
        const double cpu = cpuSeconds() - cpuBefore;
        std::printf(
            "%d flooders of padded 1 MiB records for %d s, %d honest players from %.0f s:\n",
            flooders, seconds, players, static_cast<double>(playersStartAfter.count()));
        for (std::size_t index = 0; index < outcomes.size(); ++index) {
            std::printf("  honest %zu: %-32s in %5.2f s, %d tries (game of %.1f min)\n", index,
                        outcomes[index].verdict.c_str(), outcomes[index].seconds,
                        outcomes[index].tries,
                        static_cast<double>(games[index].durationMs) / 60000);
        }
        std::printf("  flood answers:");
        long floodTotal = 0;
        for (const auto& [status, count] : floodAnswers) {
            std::printf(" %u×%ld", status, count);
            floodTotal += count;
        }
        std::printf(" (%.0f a second)\n", static_cast<double>(floodTotal) / wall);
        std::printf("  server CPU: %.1f s in %.1f s (%.0f %% of one core)\n", cpu, wall,
                    100 * cpu / wall);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
