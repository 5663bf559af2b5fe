#pragma once

#include "play_files.h"
#include "protocol/score_protocol.h"
#include "server_log.h"

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// One thread fewer than the machine has, and at least one: the rest of the server, mostly
/// waiting on the network and the database, keeps a thread.
int machineVerifierThreads();

/// The command line of vintor-scores.
struct ServerOptions {
    std::string listenHost{score_protocol::defaultHost};
    unsigned short listenPort = score_protocol::defaultPort;
    /// A SQLite file path or a "postgresql://" address; empty for the default file.
    std::string database;
    /// The file of the tickets' key; empty for defaultTicketKeyFile()'s.
    std::string ticketKeyFile;
    /// Submissions a minute per client address; 0 turns the limit off.
    int rateLimit = 30;
    /// Threads that re-play the records handed in.
    int verifierThreads = machineVerifierThreads();
    /// The proxies whose word on their clients' addresses is taken (--trusted-proxy).
    std::vector<boost::asio::ip::address> trustedProxies;
    /// The browser game's files (--play-files).
    std::string playFolder{defaultPlayFolder};
    /// The lists of --log, in their order, joined by commas.
    std::string logAreas;
    bool help = false;
    bool version = false;
};

/// Parses the arguments after the program name; nullopt with `error` set when one is wrong.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string_view>& arguments,
                                                std::string& error);

/// The areas to log: all of them, changed by the environment's list (`environmentList`, null
/// when the variable is not set) and then by --log's; nullopt with `error` set when the
/// environment's list is wrong.
std::optional<LogAreas> chosenLogAreas(const char* environmentList, const ServerOptions& options,
                                       std::string& error);

/// The SQLite file used when --db is not given: $XDG_DATA_HOME/vintor-scores/scores.db, or
/// ~/.local/share/vintor-scores/scores.db. Makes the folder when it is missing.
std::string defaultDatabasePath();

/// The file of the tickets' key unless --ticket-key names one: beside a SQLite file, as
/// "<file>.key"; for PostgreSQL tickets.key in the folder of the default database (made when it
/// is missing).
std::string defaultTicketKeyFile(const std::string& database);

extern const char* const serverUsage;

} // namespace vintor::server
