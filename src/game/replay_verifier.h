#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vintor {

/// Whether a record proves the result sent with it, and if not, the first reason why not.
struct ReplayVerdict {
    bool verified = false;
    std::string reason;
};

/// Re-plays a record through the game core in virtual time and holds it against the result
/// that was sent: verified when the game is lost in its last tick with exactly that score and
/// level, every press came while the game was running, and every spawn timer fired when the
/// rules had set it to, within one frame period either way. Never throws for what a record
/// holds; its work is bounded by the record's limits.
ReplayVerdict verifyReplay(std::span<const std::uint8_t> record, int sentScore, int sentLevel);

} // namespace vintor
