#include "server_options.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vintor::server {
namespace {

ServerOptions parsed(const std::vector<std::string_view>& arguments) {
    std::string error;
    const std::optional<ServerOptions> options = parseServerOptions(arguments, error);
    EXPECT_TRUE(options.has_value()) << error;
    return options.value_or(ServerOptions{});
}

// Catches defaults that drift from where the game looks for its server.
TEST(ServerOptions, DefaultsToTheGamesAddressAndThirtyAMinute) {
    const ServerOptions options = parsed({});
    EXPECT_EQ(options.listenHost, "127.0.0.1");
    EXPECT_EQ(options.listenPort, 8077);
    EXPECT_EQ(options.database, "");
    EXPECT_EQ(options.rateLimit, 30);
    EXPECT_EQ(options.playFolder, "/usr/share/vintor-web");
}

// Catches options read into the wrong place, or an IPv6 address cut at its first colon.
TEST(ServerOptions, ReadsEveryOption) {
    const ServerOptions options =
        parsed({"--listen", "[::1]:0", "--db", "postgresql://vintor@db/vintor", "--rate-limit", "0",
                "--trusted-proxy", "10.0.0.1", "--trusted-proxy", "::1", "--ticket-key",
                "/srv/vintor/tickets.key", "--play-files", "/srv/vintor/play"});
    EXPECT_EQ(options.listenHost, "::1");
    EXPECT_EQ(options.listenPort, 0);
    EXPECT_EQ(options.database, "postgresql://vintor@db/vintor");
    EXPECT_EQ(options.rateLimit, 0);
    EXPECT_EQ(options.ticketKeyFile, "/srv/vintor/tickets.key");
    EXPECT_EQ(options.playFolder, "/srv/vintor/play");
    const std::vector<boost::asio::ip::address> proxies{boost::asio::ip::make_address("10.0.0.1"),
                                                        boost::asio::ip::make_address("::1")};
    EXPECT_EQ(options.trustedProxies, proxies);
    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_TRUE(parsed({"--version"}).version);
    EXPECT_FALSE(parsed({}).version);
}

// Catches a server that starts with a command line it did not understand.
TEST(ServerOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string_view>> bad{
        {"--listen", "8077"},
        {"--listen", "127.0.0.1:65536"},
        {"--listen"},
        {"--rate-limit", "-1"},
        {"--rate-limit", "many"},
        {"--db", ""},
        {"--ticket-key", ""},
        {"--ticket-key"},
        {"--port", "8077"},
        {"--log", "access,sql"},
        {"--log"},
        {"--trusted-proxy", "proxy.example"},
        {"--access-log", "no"},
        {"--play-files", ""},
    };
    for (const auto& arguments : bad) {
        std::string error;
        EXPECT_FALSE(parseServerOptions(arguments, error).has_value()) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

struct LogCase {
    const char* name;
    /// Null when the variable is not set.
    const char* environment;
    std::vector<std::string_view> arguments;
    /// access, storage, records, connections; empty when the environment's list is refused.
    std::vector<bool> areas;
};

// Catches log areas switched the wrong way, --log applied before the environment's list
// instead of after it, and an unknown area in the environment taken silently.
TEST(ServerOptions, ChoosesTheLogAreasFromTheEnvironmentThenTheCommandLine) {
    const std::vector<LogCase> cases{
        {"default", nullptr, {}, {true, true, true, true}},
        {"one off", nullptr, {"--log", "-access"}, {false, true, true, true}},
        {"only one", nullptr, {"--log", "-all,storage"}, {false, true, false, false}},
        {"two options",
         nullptr,
         {"--log", "-all", "--log", "records"},
         {false, false, true, false}},
        {"environment", "-connections", {}, {true, true, true, false}},
        {"option after environment", "-all", {"--log", "access"}, {true, false, false, false}},
        {"access log off", nullptr, {"--access-log", "off"}, {false, true, true, true}},
        {"access log on again", "-access", {"--access-log", "on"}, {true, true, true, true}},
        {"environment wrong", "access,disk", {}, {}},
    };
    const std::vector<LogArea> order{LogArea::access, LogArea::storage, LogArea::records,
                                     LogArea::connections};
    for (const LogCase& c : cases) {
        std::string error;
        const std::optional<LogAreas> areas =
            chosenLogAreas(c.environment, parsed(c.arguments), error);
        ASSERT_EQ(areas.has_value(), !c.areas.empty()) << c.name;
        EXPECT_EQ(error.empty(), !c.areas.empty()) << c.name;
        for (std::size_t index = 0; areas && index < order.size(); ++index) {
            EXPECT_EQ(areas->has(order[index]), c.areas[index]) << c.name << ", area " << index;
        }
    }
}

// Catches a default database outside the user's data folder, or a folder left unmade; a
// default key file away from its SQLite file, or for PostgreSQL outside the user's data folder.
TEST(ServerOptions, KeepsTheDefaultDatabaseAndKeyInTheUserDataFolder) {
    const std::filesystem::path dataHome = std::filesystem::temp_directory_path() /
                                           ("vintor-scores-data-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    EXPECT_EQ(defaultDatabasePath(), (dataHome / "vintor-scores" / "scores.db").string());
    EXPECT_TRUE(std::filesystem::is_directory(dataHome / "vintor-scores"));
    EXPECT_EQ(defaultTicketKeyFile("/srv/scores.db"), "/srv/scores.db.key");
    EXPECT_EQ(defaultTicketKeyFile("postgresql://vintor@db/vintor"),
              (dataHome / "vintor-scores" / "tickets.key").string());
    std::filesystem::remove_all(dataHome);
}

} // namespace
} // namespace vintor::server
