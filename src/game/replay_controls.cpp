/*
 * Turns the watcher's time, speed and jumps into calls of playUntil() on a re-played game. A jump
 * sets the target and detaches the audience; land() then works toward it in bounded batches, first
 * from seek() and after that from advance(), which does nothing else until the jump has landed.
 */
#include "replay_controls.h"

#include <algorithm>
#include <iterator>

namespace vintor {

ReplayControls::ReplayControls(std::span<const std::uint8_t> record, Platform& audience)
    : record(record), audience(audience) {
    player.emplace(record, &audience);
}

void ReplayControls::setSpeed(int speed) {
    // A speed of 3 finds 4 above it and takes 2; 0 finds 1, the first, and takes that.
    const auto above = std::upper_bound(speeds.begin(), speeds.end(), speed);
    speedFactor = above == speeds.begin() ? speeds.front() : *std::prev(above);
}

void ReplayControls::faster() {
    const auto above = std::upper_bound(speeds.begin(), speeds.end(), speedFactor);
    if (above != speeds.end()) {
        speedFactor = *above;
    }
}

void ReplayControls::slower() {
    const auto below = std::lower_bound(speeds.begin(), speeds.end(), speedFactor);
    if (below != speeds.begin()) {
        speedFactor = *std::prev(below);
    }
}

bool ReplayControls::advance(std::int64_t wallMs) {
    if (isLanding) {
        land();
    } else if (!isPaused) {
        // At the record's end `eventsLeft` keeps the game playing while due events remain, so the
        // hold starts after them.
        if (position < durationMs() || eventsLeft) {
            position = std::min(position + wallMs * speedFactor, durationMs());
            eventsLeft = player->playUntil(position, mostEventsPerFrame);
        } else {
            heldMs += wallMs;
        }
    }
    return failure().empty() && heldMs < lastFrameHoldMs;
}

void ReplayControls::seek(std::int64_t ms) {
    const std::int64_t target = std::clamp<std::int64_t>(ms, 0, durationMs());
    player->setAudience(nullptr);
    if (target < position) {
        // A fresh game from the record's start, silent from its first sound.
        player.emplace(record, nullptr);
    }
    position = target;
    heldMs = 0;
    isLanding = true;
    land();
}

void ReplayControls::land() {
    const std::int64_t before = player->eventsPlayed();
    eventsLeft = player->playUntil(position, mostEventsPerJumpFrame);
    // A full batch may have left events due, so landing waits for a short one.
    if (player->eventsPlayed() - before < static_cast<std::int64_t>(mostEventsPerJumpFrame)) {
        player->setAudience(&audience);
        isLanding = false;
    }
}

} // namespace vintor
