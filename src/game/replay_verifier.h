#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vintor {

/// A re-played game's work: the sprites stepped, tick by tick. An honest game of the longest
/// length steps a few million; a record that asks for more is refused, whatever it holds.
inline constexpr std::int64_t mostSpriteSteps = 40'000'000;

/// Why a record does not prove its result.
enum class Refusal {
    none,
    /// The record cannot be read, or goes on after the game was lost.
    unreadable,
    /// The game stood still, ran slow, or its spawn timers fired off their schedule.
    notRealTime,
    /// Too many hits came sooner than a person can react.
    inhumanReaction,
    /// Too many presses came closer together than a person can press.
    inhumanPace,
    /// The re-played game ended with another score or level than the one sent.
    otherResult,
    /// Re-playing it would take more work than any honest game.
    overBudget,
};

/// Whether a record proves the result sent with it, and if not, the first reason why not.
struct ReplayVerdict {
    bool verified = false;
    Refusal refusal = Refusal::none;
    /// What failed, for the log; empty when verified.
    std::string reason;
};

/// Re-plays a record through the game core in virtual time by every rule verifyReplay applies
/// but the result: verified when the game is lost in its last tick, every press came while the
/// game was running and the game was played fairly, within the same bounds of work, or within
/// `spriteStepBudget` steps.
ReplayVerdict checkReplay(std::span<const std::uint8_t> record,
                          std::int64_t spriteStepBudget = mostSpriteSteps);

/// Re-plays a record through the game core in virtual time and holds it against the result
/// that was sent: verified when the game is lost in its last tick with exactly that score and
/// level, every press came while the game was running, and the game was played fairly by the
/// rule the game's own watchdog applies. Never throws for what a record holds; its work is
/// bounded by the record's limits and by mostSpriteSteps.
ReplayVerdict verifyReplay(std::span<const std::uint8_t> record, int sentScore, int sentLevel);

} // namespace vintor
