#pragma once

#include <chrono>
#include <exception>
#include <soci/soci.h>
#include <string>

namespace vintor::server {

/// How long a lock or a statement may hold up the database work of one request, as every
/// connection is told when it is opened: a request must be answered well within 3 s.
constexpr std::chrono::milliseconds databaseWaitLimit{2000};

/// Whether `database` is a PostgreSQL address rather than a SQLite file.
bool isPostgresql(const std::string& database);

/// Opens `session` on a SQLite file or a "postgresql://" address, with the settings every
/// connection of the server needs: for SQLite the write-ahead log, full syncs and a busy wait;
/// for PostgreSQL a connect timeout, TCP keepalives and a statement timeout. Closes it first
/// when it is open, so that a reconnect gets the same settings.
void connectDatabase(soci::session& session, const std::string& database);

/// What went wrong, in the database's words, without the statement and the values bound to it:
/// those may hold a result's token or the tickets' key, which have no place in a log.
std::string problemOf(const std::exception& error);

} // namespace vintor::server
