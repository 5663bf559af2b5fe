// vintor-scores: the score server the game sends its results to and whose page it shows.

#include "http_server.h"
#include "server_options.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <future>
#include <iostream>

namespace {

/// Two loops, each on a thread of its own: one machine's worth of game clients never needs more,
/// and two share the work of a small server's two cores. No loop ever waits for the database.
constexpr int serverThreads = 2;

int serve(const vintor::server::ServerOptions& options) {
    using namespace vintor::server;
    const std::string database =
        options.database.empty() ? defaultDatabasePath() : options.database;
    const ScoreCeiling ceiling;

    ClientLoops loops(serverThreads);
    ScoreStore store(database, {.ticketKeyFile = options.ticketKeyFile});
    ScoreService service(store, ceiling, options.rateLimit, {.threads = options.verifierThreads});
    service.servePlayFiles(PlayFiles(options.playFolder));
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(options.listenHost),
                                                  options.listenPort);
    ConnectionLimits limits;
    limits.connections = connectionsTheFileLimitAllows();
    limits.trustedProxies = options.trustedProxies;
    HttpServer server(loops, service, endpoint, limits);

    // A closed terminal (SIGHUP) stops the server as cleanly as Ctrl+C or SIGTERM.
    boost::asio::signal_set signals(loops.loop(0), SIGINT, SIGTERM, SIGHUP);
    std::promise<void> stopRequested;
    signals.async_wait(
        [&stopRequested](const boost::system::error_code&, int) { stopRequested.set_value(); });
    server.start();
    // Scripts and tests that asked for port 0 read the real one from this line.
    std::cout << "vintor-scores listening on " << server.endpoint() << ", database "
              << (options.database.empty() ? database : std::string("from --db")) << std::endl;
    stopRequested.get_future().wait();
    std::cerr << "vintor-scores: stopping" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vintor::server;
    std::string error;
    const std::optional<ServerOptions> options =
        parseServerOptions(std::vector<std::string_view>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "vintor-scores: " << error << "\n\n" << serverUsage;
        return 2;
    }
    if (options->help) {
        std::cout << serverUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "vintor-scores " << VINTOR_VERSION << '\n';
        return 0;
    }
    const std::optional<LogAreas> logAreas =
        chosenLogAreas(std::getenv(logAreasVariable), *options, error);
    if (!logAreas) {
        std::cerr << "vintor-scores: " << error << "\n\n" << serverUsage;
        return 2;
    }
    setLogAreas(*logAreas);
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        std::cerr << "vintor-scores: " << failure.what() << std::endl;
        return 1;
    }
}
