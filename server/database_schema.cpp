#include "database_schema.h"

#include "database_connection.h"
#include "game/record_refusal.h"

#include <array>
#include <string_view>
#include <utility>

namespace vintor::server {

namespace {

/// A deferred check on every row that runs as the commit is made: a transaction whose commit
/// comes later than the writer promised (it set "vintor.commit_before", in microseconds since
/// 1970) is rolled back. A database that was stopped while a lot was on its way thus never
/// stores results whose senders have already been told they were not stored.
constexpr std::string_view commitGuardCheck = R"(
CREATE OR REPLACE FUNCTION results_commit_in_time() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    deadline bigint := CAST(NULLIF(current_setting('vintor.commit_before', true), '') AS bigint);
BEGIN
    IF deadline IS NOT NULL AND extract(epoch FROM clock_timestamp()) * 1000000 > deadline THEN
        RAISE EXCEPTION 'results committed past their deadline';
    END IF;
    RETURN NULL;
END $$)";

/// The guard on every table the writer fills.
std::string commitGuardTrigger(std::string_view table) {
    const std::string name = std::string(table) + "_commit_in_time";
    return "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = '" + name +
           "') THEN CREATE CONSTRAINT TRIGGER " + name + " AFTER INSERT ON " + std::string(table) +
           " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION results_commit_in_time();"
           " END IF; END $$";
}

/// Any number to take, the same in every server: they make the table one at a time.
constexpr int schemaLockKey = 3'0019;

/// Whether `table` has `column` already, in either database.
bool hasColumn(soci::session& session, bool postgresql, const std::string& table,
               const std::string& column) {
    int found = 0;
    if (postgresql) {
        session << "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema ="
                   " current_schema() AND table_name = :table AND column_name = :column",
            soci::into(found), soci::use(table), soci::use(column);
    } else {
        session << "SELECT COUNT(*) FROM pragma_table_info(:table) WHERE name = :column",
            soci::into(found), soci::use(table), soci::use(column);
    }
    return found > 0;
}

/// The results, their columns that older servers did not make, and the page's indexes.
void makeResultsTable(soci::session& session, bool postgresql) {
    // How an id counts up differs between the two databases.
    const std::string id = postgresql ? "id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"
                                      : "id INTEGER PRIMARY KEY AUTOINCREMENT";
    session << "CREATE TABLE IF NOT EXISTS results (" + id +
                   ", name TEXT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
                   " created_at BIGINT NOT NULL, token TEXT, verified INTEGER NOT NULL DEFAULT 0)";
    // Tables of servers that set no tokens yet: their results can have no record handed in.
    if (!hasColumn(session, postgresql, "results", "token")) {
        session << "ALTER TABLE results ADD COLUMN token TEXT";
    }
    if (!hasColumn(session, postgresql, "results", "verified")) {
        session << "ALTER TABLE results ADD COLUMN verified INTEGER NOT NULL DEFAULT 0";
    }
    session
        << "CREATE INDEX IF NOT EXISTS results_by_score ON results (score DESC, created_at, id)";
    session << "CREATE INDEX IF NOT EXISTS results_by_time ON results (created_at)";
    // The verified results in the page's order: their page finds a hundred at once, however
    // few of the results they are.
    session << "CREATE INDEX IF NOT EXISTS results_verified_by_score ON results"
               " (score DESC, created_at, id) WHERE verified = 1";
}

/// The records of games and their verdicts, one for a result at most.
void makeReplaysTable(soci::session& session, bool postgresql) {
    // What a key of another table's id is (in SQLite an INTEGER key is the row's own number)
    // and how bytes are kept differ between the two databases.
    const std::string resultKey = postgresql ? "BIGINT" : "INTEGER";
    const std::string bytes = postgresql ? "BYTEA" : "BLOB";
    // The record last: SQLite then reads a verdict without the pages the record overflows to.
    // A refused record's reason is its refusal's name (see keepReasonsAsNames); a verified
    // one's is empty.
    session << "CREATE TABLE IF NOT EXISTS replays (result_id " + resultKey +
                   " PRIMARY KEY REFERENCES results (id), verdict TEXT NOT NULL"
                   " CHECK (verdict IN ('verified', 'refused')), reason TEXT NOT NULL,"
                   " verified_at BIGINT NOT NULL, record " +
                   bytes + " NOT NULL)";
}

/// The changes made once to what a database holds, each by its name, so that no later start
/// makes one again.
void makeSchemaChangesTable(soci::session& session) {
    session << "CREATE TABLE IF NOT EXISTS schema_changes (name TEXT PRIMARY KEY)";
}

/// Whether the change `name` was to be made and is marked made now; false when it was made before.
bool markSchemaChange(soci::session& session, const std::string& name) {
    int made = 0;
    session << "SELECT COUNT(*) FROM schema_changes WHERE name = :name", soci::into(made),
        soci::use(name);
    if (made > 0) {
        return false;
    }
    session << "INSERT INTO schema_changes (name) VALUES (:name)", soci::use(name);
    return true;
}

/// The words older servers kept as a refused record's reason, as they stood when reasons came to
/// be kept as the refusals' names. Frozen: the page's words may change, the stored ones did not.
constexpr std::array<std::pair<std::string_view, RecordRefusal>, 10> reasonsInWords{{
    {"игра без билета", RecordRefusal::noTicket},
    {"билет подделан", RecordRefusal::forgedTicket},
    {"результат пришёл раньше, чем могла закончиться игра", RecordRefusal::tooSoon},
    {"билет просрочен", RecordRefusal::ticketExpired},
    {"билет уже использован", RecordRefusal::ticketUsed},
    {"запись повреждена", RecordRefusal::unreadable},
    {"игра шла не в реальном времени", RecordRefusal::notRealTime},
    {"реакция быстрее человеческой", RecordRefusal::inhumanReaction},
    {"счёт или уровень не совпадают с записью", RecordRefusal::otherResult},
    {"запись слишком долго проверять", RecordRefusal::overBudget},
}};

/// Rewrites each refused record's reason from its words to its refusal's name, once. Words that
/// name no refusal stay as they are, and the page shows them so.
void keepReasonsAsNames(soci::session& session) {
    if (!markSchemaChange(session, "replays.reason as refusal names")) {
        return;
    }
    std::string words;
    std::string name;
    soci::statement rename = (session.prepare << "UPDATE replays SET reason = :name"
                                                 " WHERE verdict = 'refused' AND reason = :words",
                              soci::use(name), soci::use(words));
    for (const auto& [oldWords, refusal] : reasonsInWords) {
        words = oldWords;
        name = refusalName(refusal);
        rename.execute(true);
    }
}

/// Which result each ticket's game proved: a ticket proves one game, whichever server is handed
/// its record, as its id is the key.
void makeTicketUsesTable(soci::session& session) {
    session << "CREATE TABLE IF NOT EXISTS ticket_uses (ticket_id TEXT PRIMARY KEY,"
               " result_id BIGINT NOT NULL REFERENCES results (id))";
}

/// What the servers on the database agree on about their keys, by name: the tickets' key's check
/// value (the key itself is in a file of each server's, see ticket_key.h; older servers kept it
/// here, and the first newer one moves it out).
void makeSecretsTable(soci::session& session) {
    session << "CREATE TABLE IF NOT EXISTS server_secrets (name TEXT PRIMARY KEY,"
               " secret TEXT NOT NULL)";
}

/// The last write check's time: one row, rewritten by every check of every server.
void makeWriteChecksTable(soci::session& session) {
    session << "CREATE TABLE IF NOT EXISTS write_checks (name TEXT PRIMARY KEY,"
               " written_at BIGINT NOT NULL)";
}

} // namespace

void prepareResultsAndReplaysTables(soci::session& session, const std::string& database) {
    const bool postgresql = isPostgresql(database);
    soci::transaction transaction(session);
    if (postgresql) {
        session << "SELECT pg_advisory_xact_lock(" + std::to_string(schemaLockKey) + ")";
    }
    makeSchemaChangesTable(session);
    makeResultsTable(session, postgresql);
    makeReplaysTable(session, postgresql);
    keepReasonsAsNames(session);
    makeTicketUsesTable(session);
    makeSecretsTable(session);
    makeWriteChecksTable(session);
    if (postgresql) {
        session << std::string(commitGuardCheck);
        session << commitGuardTrigger("results");
        session << commitGuardTrigger("replays");
        session << commitGuardTrigger("ticket_uses");
    }
    transaction.commit();
}

void recordWriteCheck(soci::session& session, UtcMicros now) {
    const long long at = now;
    session << "INSERT INTO write_checks (name, written_at) VALUES ('last', :at)"
               " ON CONFLICT (name) DO UPDATE SET written_at = excluded.written_at",
        soci::use(at);
}

void setCommitDeadline(soci::session& session, UtcMicros commitBefore,
                       std::chrono::milliseconds statementTimeout) {
    const std::string deadline = std::to_string(commitBefore);
    const std::string timeout = std::to_string(statementTimeout.count());
    std::string deadlineSet;
    std::string timeoutSet;
    session << "SELECT set_config('vintor.commit_before', :deadline, true),"
               " set_config('statement_timeout', :timeout, true)",
        soci::use(deadline), soci::use(timeout), soci::into(deadlineSet), soci::into(timeoutSet);
}

} // namespace vintor::server
