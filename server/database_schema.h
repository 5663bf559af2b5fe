#pragma once

#include "results_table.h"

#include <chrono>
#include <soci/soci.h>
#include <string>

namespace vintor::server {

/// Makes the results table, the replays table beside it (a game's record and its verdict for a
/// result), the tickets' uses and the servers' keys, their indexes and their commit guards where
/// they are missing, so that an existing database gets what a newer server needs on its first
/// start; the reasons of records refused by older servers are rewritten from words to names.
void prepareResultsAndReplaysTables(soci::session& session, const std::string& database);

/// Stores `now` as the time of the last write check: a write of no consequence, which fails as
/// any write would when the database cannot be written (a read-only or full disk, a read-only
/// database). It changes a row each time, as a write of the same bytes may touch no disk.
void recordWriteCheck(soci::session& session, UtcMicros now);

/// Tells PostgreSQL's commit guards that the transaction under way must commit by `commitBefore`
/// or be rolled back, and gives each of its statements at most `statementTimeout`.
void setCommitDeadline(soci::session& session, UtcMicros commitBefore,
                       std::chrono::milliseconds statementTimeout);

} // namespace vintor::server
