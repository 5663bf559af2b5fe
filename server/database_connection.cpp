#include "database_connection.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vintor::server {

namespace {

constexpr std::string_view postgresqlScheme = "postgresql://";
/// SQLite's log, in pages of 4 KiB, that the commit which passes it copies into the database.
constexpr int logPagesBeforeCopy = 10'000;
/// What every PostgreSQL connection carries unless its address says otherwise: a database that
/// does not answer the handshake, or a network that drops everything, is noticed within
/// seconds instead of the system's two hours.
constexpr std::string_view postgresqlDefaults[][2] = {
    {"connect_timeout", "5"},     {"keepalives", "1"},       {"keepalives_idle", "5"},
    {"keepalives_interval", "2"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "9000"},
};

/// Adds `value` to libpq's keyword=value string, quoted so that no value can add a keyword.
void appendKeyword(std::string& keywords, std::string_view keyword, std::string_view value) {
    keywords += keyword;
    keywords += "='";
    for (const char c : value) {
        if (c == '\\' || c == '\'') {
            keywords += '\\';
        }
        keywords += c;
    }
    keywords += "' ";
}

/// libpq's keyword=value form of a "postgresql://" address, which SOCI passes on untouched
/// (the address form it would take apart as a connection string of its own), with the
/// server's timeouts added.
std::string postgresqlKeywords(const std::string& address) {
    char* problem = nullptr;
    PQconninfoOption* const options = PQconninfoParse(address.c_str(), &problem);
    if (options == nullptr) {
        std::string reason = problem != nullptr ? problem : "out of memory";
        PQfreemem(problem);
        throw std::invalid_argument("bad PostgreSQL address: " + reason);
    }
    std::string keywords;
    std::string serverOptions;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string_view keyword = option->keyword;
        if (keyword == "options") {
            serverOptions = option->val != nullptr ? option->val : "";
            continue;
        }
        const std::string_view* fallback = nullptr;
        for (const auto& setting : postgresqlDefaults) {
            fallback = setting[0] == keyword ? &setting[1] : fallback;
        }
        if (option->val != nullptr) {
            appendKeyword(keywords, keyword, option->val);
        } else if (fallback != nullptr) {
            appendKeyword(keywords, keyword, *fallback);
        }
    }
    PQconninfoFree(options);
    serverOptions += " -c statement_timeout=" + std::to_string(databaseWaitLimit.count());
    appendKeyword(keywords, "options", serverOptions);
    return keywords;
}

/// Makes `file` empty, readable and writable by its owner alone, unless it exists: SQLite makes
/// its log files with the database file's mode, so the results' tokens are never open to other
/// users from the first byte on. Names SQLite does not take as a path (":memory:", "file:" URIs)
/// are left to it.
void createPrivately(const std::string& file) {
    if (file.starts_with(':') || file.starts_with("file:")) {
        return;
    }
    const int made =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Any failure but "exists" comes again, in SQLite's words, as it opens the file.
    if (made >= 0) {
        ::close(made);
    }
}

} // namespace

bool isPostgresql(const std::string& database) {
    return database.starts_with(postgresqlScheme) || database.starts_with("postgres://");
}

std::string problemOf(const std::exception& error) {
    const auto* database = dynamic_cast<const soci::soci_error*>(&error);
    return database != nullptr ? database->get_error_message() : error.what();
}

void connectDatabase(soci::session& session, const std::string& database) {
    session.close();
    if (isPostgresql(database)) {
        session.open(soci::postgresql, postgresqlKeywords(database));
        return;
    }
    createPrivately(database);
    session.open(soci::sqlite3, database);
    // Write-ahead log: readers never wait for the writer; FULL syncs the log at every commit,
    // so a committed result survives a power cut.
    session << "PRAGMA journal_mode=WAL";
    session << "PRAGMA synchronous=FULL";
    // The commit that lets the log pass this many pages copies them into the database while
    // every waiting result waits too. A score goes to a random page of the index, so a short
    // log holds each page about once and a copy costs as much as the commits that wrote it; a
    // long one folds many commits to a page into one copy.
    session << "PRAGMA wal_autocheckpoint=" + std::to_string(logPagesBeforeCopy);
    session << "PRAGMA busy_timeout=" + std::to_string(databaseWaitLimit.count());
}

} // namespace vintor::server
