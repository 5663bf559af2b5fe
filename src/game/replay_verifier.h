#pragma once

#include "game/record_refusal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vintor {

/// A re-played game's work: the sprites stepped, tick by tick. An honest game of the longest
/// length steps a few million; a record that asks for more is refused, whatever it holds.
inline constexpr std::int64_t mostSpriteSteps = 40'000'000;

/// Whether a record proves the result sent with it, and if not, the first reason why not.
struct ReplayVerdict {
    bool verified = false;
    /// Set when the record is refused.
    std::optional<RecordRefusal> refusal;
    /// What failed, for the log; empty when verified.
    std::string reason;
};

/// Re-plays a record through the game core in virtual time by every rule verifyReplay applies
/// but the result: verified when the game is lost in its last tick, every press came while the
/// game was running and the game was played fairly, within the same bounds of work.
ReplayVerdict checkReplay(std::span<const std::uint8_t> record);

/// Re-plays a record through the game core in virtual time and holds it against the result
/// that was sent: verified when the game is lost in its last tick with exactly that score and
/// level, every press came while the game was running, and the game was played fairly by the
/// rule the game's own watchdog applies. Never throws for what a record holds; its work is
/// bounded by the record's limits and by mostSpriteSteps.
ReplayVerdict verifyReplay(std::span<const std::uint8_t> record, int sentScore, int sentLevel);

} // namespace vintor
