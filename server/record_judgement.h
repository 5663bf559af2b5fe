#pragma once

#include "game/record_refusal.h"
#include "game/replay_format.h"
#include "game_tickets.h"
#include "results_table.h"

#include <optional>
#include <string>

namespace vintor::server {

/// How long after its ticket's issue a result may be stored beyond its game's own length.
inline constexpr std::int64_t ticketLifetimeMs = 60 * 60 * 1000;
/// How much sooner than its game's length after the ticket a result may be stored: the game's
/// clock and the server's need not run exactly together.
inline constexpr std::int64_t earlyResultSlackMs = 5000;

/// What is found of a record: by its ticket before it is re-played, then by its re-play.
struct RecordJudgement {
    /// Set when the record is refused, with the detail for the log.
    std::optional<RecordRefusal> refusal;
    std::string detail;
    /// The ticket's id, in hex, when the ticket is sound.
    std::string ticketId;
};

/// Holds the ticket in `header` against the server's own tickets and against the time its
/// result was stored, `resultStoredAt`: a game needs a ticket of this server, started from its
/// seed, and its result can only come once the game could be over and before the ticket expires.
RecordJudgement judgeTicket(const ReplayHeader& header, const GameTickets& tickets,
                            UtcMicros resultStoredAt);

} // namespace vintor::server
