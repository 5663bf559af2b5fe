#include "replay_viewing.h"

#include <utility>

namespace vintor {

ReplayViewing::ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption)
    : record(std::move(record)), player(this->record, &audience), shownCaption(std::move(caption)) {
    // A steady clock: a changed wall clock must not skip or stall the game.
    sinceStart.start();
}

bool ReplayViewing::advance() {
    const std::int64_t nowMs = sinceStart.elapsed();
    if (player.playUntil(nowMs)) {
        return true;
    }
    return failure().empty() && nowMs < player.durationMs() + lastFrameHoldMs;
}

} // namespace vintor
