#pragma once

#include "game/text_language.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vintor {

/// Why a game record does not prove its result: what its ticket says, before the game is
/// re-played, and then what the re-play says. The core knows the ticket's reasons by name only;
/// the score server checks tickets. A new code goes above `count`, with its row in the texts.
enum class RecordRefusal {
    /// The record carries no ticket.
    noTicket,
    /// The ticket is not one this server signed, or the record's seed is not its ticket's.
    forgedTicket,
    /// The result came sooner after its ticket than its game could have ended.
    tooSoon,
    /// The result came after its ticket had expired.
    ticketExpired,
    /// The ticket proved another result's game already. Kept for the verdicts stored before
    /// results claimed their tickets.
    ticketUsed,
    /// The record cannot be read, or goes on after the game was lost.
    unreadable,
    /// The game stood still, ran slow, or its spawn timers fired off their schedule.
    notRealTime,
    /// Too many hits came sooner than a person can react.
    inhumanReaction,
    /// The re-played game ended with another score or level than the one sent.
    otherResult,
    /// Re-playing it would take more work than any honest game.
    overBudget,
    /// Too many presses came closer together than a person can press.
    inhumanPace,
    /// The record's ticket was claimed by another result, stored with it first.
    ticketTaken,
    /// The record goes on past the end of its game: padding that would cost a re-play for
    /// nothing.
    pastItsGame,
    /// How many codes there are; not a code itself.
    count,
};

inline constexpr std::size_t refusalCount = static_cast<std::size_t>(RecordRefusal::count);

/// The refusal's name as a database keeps it: short ASCII, never changed, never given to
/// another code.
std::string_view refusalName(RecordRefusal refusal);

/// The refusal a stored name stands for; nothing for a name no code has.
std::optional<RecordRefusal> refusalNamed(std::string_view name);

/// What a refusal says to the player whose record it was, in `language`.
std::string_view refusalText(RecordRefusal refusal, TextLanguage language);

} // namespace vintor
