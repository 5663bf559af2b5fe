#pragma once

#include "game/record_refusal.h"
#include "game/replay_format.h"
#include "game_tickets.h"
#include "results_table.h"

#include <optional>
#include <span>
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

/// What a read through a record finds without its game: whether it can be re-played at all, and
/// what its re-play would step through. Costs a pass over its bytes, a small part of a re-play.
struct RecordOutline {
    /// Set when the record is refused unplayed, with the detail for the log.
    std::optional<RecordRefusal> refusal;
    std::string detail;
    ReplayHeader header;
    /// The frame ticks its re-play steps the game through: the measure of its work.
    std::int64_t ticks = 0;
    /// Its other events: spawner firings and presses.
    std::int64_t events = 0;
    /// The bytes after its game's end.
    std::size_t paddingBytes = 0;
};

/// Reads `record` to its end without playing it: header, events and ticks. A record padded past
/// its game is refused as such, any other that cannot be read as damaged.
RecordOutline outlineRecord(std::span<const std::uint8_t> record);

/// Holds the ticket in `header` against the server's own tickets and against the time its
/// result was stored, `resultStoredAt`: a game needs a ticket of this server, started from its
/// seed, and its result can only come once the game could be over and before the ticket expires.
RecordJudgement judgeTicket(const ReplayHeader& header, const GameTickets& tickets,
                            UtcMicros resultStoredAt);

} // namespace vintor::server
