/*
 * Turns the command line into a ServerOptions and works out the defaults that depend on the
 * machine or its environment. parseServerOptions() goes through the arguments once, checks each
 * value as it meets it and stops at the first bad one. It gathers the log options as one text
 * list, which chosenLogAreas() later applies on top of the environment's. The default paths come
 * from functions of their own, and asking for the default database path also creates its folder.
 */
#include "server_options.h"

#include "database_connection.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vintor::server {

namespace {

/// More verifier threads than any machine has cores for.
constexpr int mostVerifierThreads = 256;

// Accepts a number from 0 to `highest` only when it fills the whole text. "30x" fails because
// parsing ends before the "x", a number too large for an int fails through the error code, and
// "+5" or a leading space is not parsed at all.
std::optional<int> readCount(std::string_view text, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

/// "ADDRESS:PORT"; the port is the part after the last colon, so "[::1]:8077" works too.
bool readListen(std::string_view text, ServerOptions& options) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    std::string_view host = text.substr(0, colon);
    // Drops the brackets of an IPv6 address, so "[::1]:8077" gives the host "::1". The host is
    // only cut out here, not checked to be an address.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // The bound keeps the cast to unsigned short below lossless. The port is read before `options`
    // is touched, so a bad one leaves both fields as they were.
    const std::optional<int> port = readCount(text.substr(colon + 1), 65535);
    if (!port) {
        return false;
    }
    options.listenHost = host;
    options.listenPort = static_cast<unsigned short>(*port);
    return true;
}

} // namespace

// Printed as it stands, defaults included: an option or default changed in the code has to be
// changed here by hand.
const char* const serverUsage =
    R"(Usage: vintor-scores [--listen ADDRESS:PORT] [--db PATH|postgresql://...] [--ticket-key FILE]
                     [--rate-limit N] [--verifiers N] [--trusted-proxy ADDRESS]...
                     [--play-files FOLDER] [--access-log on|off] [--log AREA,-AREA,...]
                     [--version]

The score server of Vintor 3.0: stores the results the game sends and serves the high-score page.

  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8077; port 0 picks a free one)
  --db PATH              a SQLite file (default $XDG_DATA_HOME/vintor-scores/scores.db,
                         or ~/.local/share/vintor-scores/scores.db)
  --db postgresql://...  a PostgreSQL database, shared by any number of servers
  --ticket-key FILE      the key game tickets are signed with, the same file for every server on
                         the database; made (mode 0600) when missing, refused when others may
                         read it (default: the SQLite file's path and .key, or for PostgreSQL
                         tickets.key in the default database's folder)
  --rate-limit N         results a minute accepted from one client address, and as many records
                         of games; tickets, 10 at once and then one every 10 s (default 30;
                         0: no limits)
  --verifiers N          threads that re-play the records of games handed in (default: one fewer
                         than the machine's hardware threads, at least 1)
  --trusted-proxy ADDRESS  a proxy (repeat for more) whose PROXY protocol header (version 2),
                         or else X-Forwarded-For, names the client that the connection cap and
                         the rate limit count; from any other peer neither is believed
  --play-files FOLDER    the game that plays in a browser, served at /vintor3/play/: the
                         files the web build lays out (default /usr/share/vintor-web; a
                         missing folder serves nothing)
  --access-log on|off    the line per request, as --log access or --log -access
  --log AREA,-AREA,...   lines written to standard error, by area: access (one per request),
                         storage (the database's troubles), records (the verifiers' and record
                         reads' troubles), connections (accepting); a name turns its area on,
                         -name off, all stands for every area (default: all). The list in
                         VINTOR_SCORES_LOG applies first. A failure that repeats is written
                         once a second, with how many times it came
  --version              show the version
  --help                 show this text
)";

// On failure `error` holds the message and nothing of the options read so far is returned. A
// repeated option overrides its earlier value, except that proxies add up and log lists are
// joined. Neither --help nor --version ends the loop, so a bad argument after them still fails.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string_view>& arguments,
                                                std::string& error) {
    ServerOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view option = arguments[at];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        // Every option that takes a value must be named here and have a branch below. One named
        // only here would end up in the last branch and be read as --verifiers.
        if (option != "--listen" && option != "--db" && option != "--ticket-key" &&
            option != "--rate-limit" && option != "--verifiers" && option != "--log" &&
            option != "--trusted-proxy" && option != "--access-log" && option != "--play-files") {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
        if (at + 1 == arguments.size()) {
            error = std::string(option) + " needs a value";
            return std::nullopt;
        }
        // Taken whatever it looks like, since "--log -access" needs a value that begins with a
        // dash. The extra step of `at` keeps the loop from reading it as an option.
        const std::string_view value = arguments[++at];
        bool valid = true;
        if (option == "--listen") {
            valid = readListen(value, options);
        } else if (option == "--db") {
            options.database = value;
            valid = !value.empty();
        } else if (option == "--ticket-key") {
            options.ticketKeyFile = value;
            valid = !value.empty();
        } else if (option == "--rate-limit") {
            const std::optional<int> limit = readCount(value, 1'000'000);
            // Zero passes here, as it means no limits, while --verifiers below refuses it. The
            // fallback of 0 is never returned, because a missing limit fails the check after the
            // branches.
            valid = limit.has_value();
            options.rateLimit = limit.value_or(0);
        } else if (option == "--trusted-proxy") {
            boost::system::error_code problem;
            // With `problem` passed in, a malformed address is reported instead of thrown. What
            // was appended for it goes away with `options` when parsing fails.
            options.trustedProxies.push_back(boost::asio::ip::make_address(value, problem));
            valid = !problem;
        } else if (option == "--play-files") {
            options.playFolder = value;
            valid = !value.empty();
        } else if (option == "--access-log") {
            valid = value == "on" || value == "off";
            // Shares one list with --log, in command-line order, so that the later option wins:
            // "--access-log off --log access" becomes "-access,access" and leaves access on.
            options.logAreas += options.logAreas.empty() ? "" : ",";
            options.logAreas += value == "on" ? "access" : "-access";
        } else if (option == "--log") {
            // Tried on a throwaway set, only to learn whether the names are known; which areas are
            // on beforehand makes no difference to that.
            valid = !LogAreas::all().change(value).has_value();
            options.logAreas += options.logAreas.empty() ? "" : ",";
            options.logAreas += value;
        } else {
            const std::optional<int> threads = readCount(value, mostVerifierThreads);
            valid = threads.value_or(0) > 0;
            options.verifierThreads = threads.value_or(0);
        }
        if (!valid) {
            error = "bad value for " + std::string(option) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    return options;
}

// Starts from all areas, then applies the environment's list and last the command line's, which
// therefore wins: "-all" in the environment with "--log storage" leaves storage alone. A null
// `environmentList` means that the variable is not set. `options` must come from
// parseServerOptions(), as a problem with its list is not reported here.
std::optional<LogAreas> chosenLogAreas(const char* environmentList, const ServerOptions& options,
                                       std::string& error) {
    LogAreas areas = LogAreas::all();
    if (environmentList != nullptr) {
        if (const std::optional<std::string> problem = areas.change(environmentList)) {
            error = std::string(logAreasVariable) + ": " + *problem;
            return std::nullopt;
        }
    }
    // Checked as the command line was read.
    areas.change(options.logAreas);
    return areas;
}

int machineVerifierThreads() {
    // Eight hardware threads give 7 and one gives 1. hardware_concurrency() may return 0 when it
    // cannot tell, which makes -1 here and is raised to 1 as well.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

// For SQLite the ending is added, not swapped: "/srv/scores.db" gives "/srv/scores.db.key". A
// PostgreSQL address is no file to put a key beside, so the default data folder is used, and
// created on the way.
std::string defaultTicketKeyFile(const std::string& database) {
    if (isPostgresql(database)) {
        return (std::filesystem::path(defaultDatabasePath()).parent_path() / "tickets.key")
            .string();
    }
    return database + ".key";
}

std::string defaultDatabasePath() {
    namespace fs = std::filesystem;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path folder;
    // An empty variable counts as unset. Without HOME too, the path starts at the working
    // directory.
    if (dataHome != nullptr && *dataHome != '\0') {
        folder = dataHome;
    } else {
        folder = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    folder /= "vintor-scores";
    // Makes the missing parents as well and accepts a folder that exists; throws
    // std::filesystem::filesystem_error when it cannot be made. The database file itself is not
    // created here.
    fs::create_directories(folder);
    return (folder / "scores.db").string();
}

} // namespace vintor::server
