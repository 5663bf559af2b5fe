#include "replay_player.h"

#include "assets.h"
#include "sprites.h"

#include <utility>

namespace vintor {

ReplayPlatform::ReplayPlatform(std::uint64_t seed, Platform* audience)
    : seed(seed), audience(audience) {}

void ReplayPlatform::startPlayback(Sound sound) {
    if (audience != nullptr) {
        audience->startPlayback(sound);
    }
}

void ReplayPlatform::stopPlayback(Sound sound) {
    if (audience != nullptr) {
        audience->stopPlayback(sound);
    }
}

void ReplayPlatform::setCursor(Cursor shape) {
    cursor = shape;
    if (audience != nullptr) {
        audience->setCursor(shape);
    }
}

void ReplayPlatform::setAudience(Platform* newAudience) {
    audience = newAudience;
    if (audience != nullptr && cursor) {
        audience->setCursor(*cursor);
    }
}

// The record's firings drive the spawners; the game's own fair-play rule keeps their schedule.
void ReplayPlatform::setTimerInterval(SpawnTimer, int) {}

void ReplayPlatform::blockThread(int milliseconds) {
    // The record's times already hold the wait: the clock only moves on, nobody waits.
    nowMs += milliseconds;
}

ReplayPlayer::ReplayPlayer(std::span<const std::uint8_t> record, Platform* audience)
    : reader(record), platform(reader.header().seed, audience), played(platform) {
    if (!reader.failure().empty()) {
        return;
    }
    // As the window did before the game: the background, then whatever flew on from the game
    // before, then the start.
    played.createBackground();
    restoreFlyingShots(played, reader.header().leftoverShots);
    played.startGame();
}

std::optional<ReplayEvent> ReplayPlayer::next() {
    if (ahead) {
        return std::exchange(ahead, std::nullopt);
    }
    return reader.next();
}

void ReplayPlayer::apply(const ReplayEvent& event) {
    ++events;
    platform.setNow(event.timeMs);
    switch (event.kind) {
    case ReplayEventKind::mainSpawner:
        played.onMainSpawner();
        break;
    case ReplayEventKind::extraSpawner:
        played.onExtraSpawner();
        break;
    case ReplayEventKind::lateSpawner:
        played.onLateSpawner();
        break;
    case ReplayEventKind::shot:
        played.fireShot(event.x, event.y);
        break;
    case ReplayEventKind::soundIcon:
        played.soundIconPressed();
        break;
    case ReplayEventKind::tick:
        played.moveSprites();
        ++ticks;
        break;
    }
}

bool ReplayPlayer::playUntil(std::int64_t ms, std::size_t mostEvents) {
    for (std::size_t played = 0; auto event = next(); ++played) {
        if (event->timeMs > ms || played == mostEvents) {
            ahead = event;
            return true;
        }
        apply(*event);
    }
    return false;
}

} // namespace vintor
