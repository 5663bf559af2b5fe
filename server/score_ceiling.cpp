#include "score_ceiling.h"

#include "game/fair_play.h"
#include "game/game.h"
#include "game/spawn_countdowns.h"
#include "game/sprites.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace vintor::server {

namespace {

/// When timers fall due together the main spawner goes last, so that the balls of the others
/// still count for the level that the main spawner may be about to end.
constexpr TieOrder firingOrder{SpawnTimer::extra, SpawnTimer::late, SpawnTimer::main};

/// A world in which only the spawn timers exist: a clock that jumps from one timer to the
/// next, no sound, no pictures and no waiting.
class VirtualSchedule final : public Platform {
public:
    explicit VirtualSchedule(const RandomDraw& draw) : random(draw) {}

    void startPlayback(Sound) override {}
    void stopPlayback(Sound) override {}
    void setCursor(Cursor) override {}
    void setTimerInterval(SpawnTimer timer, int milliseconds) override {
        countdowns.setInterval(timer, milliseconds, nowMs);
    }
    // Any draw serves as a seed: whichever game it starts, it makes the same balls.
    GameTicket newGameTicket() override {
        return {static_cast<std::uint64_t>(random(std::numeric_limits<int>::max())), {}};
    }
    std::int64_t clockMs() override { return nowMs; }
    // Timers that fall due meanwhile fire late, when the clock reaches them.
    void blockThread(int milliseconds) override { nowMs += milliseconds; }

    /// Moves the clock to the timer due next, fires it and returns it.
    SpawnTimer fireNext() {
        const SpawnCountdowns::Firing firing = countdowns.fireNext(nowMs);
        nowMs = firing.atMs;
        return firing.timer;
    }

private:
    const RandomDraw& random;
    SpawnCountdowns countdowns{firingOrder};
    std::int64_t nowMs = 0;
};

/// Balls a game may have beyond the schedule played here by the end of a level: the extra and
/// the late spawner may each fire once more, as their countdowns at the start are unknown, and
/// once more again, early by a frame period while the main spawner ending the level is a longest
/// stall late; two balls a firing at most.
constexpr std::int64_t ballsOffSchedule = 2 * 2 * 2;

/// Sprites left on the playfield before they are counted and cleared away: clearing after
/// every tick would cost more than the ticks themselves.
constexpr std::size_t spritesBeforeClearing = 16;

/// Counts the balls on the playfield and clears it, so that the engine stays small over a
/// million ticks.
std::int64_t takeBalls(SpriteEngine& engine) {
    std::int64_t balls = 0;
    for (std::size_t index = 0; index < engine.count(); ++index) {
        Sprite& sprite = engine.at(index);
        balls += dynamic_cast<Ball*>(&sprite) != nullptr ? 1 : 0;
        sprite.markDead();
    }
    engine.purgeDead();
    return balls;
}

} // namespace

std::int64_t reachableScore(std::int64_t balls) {
    const std::int64_t hittable = balls + ballsOffSchedule;
    const auto forgiven = [](std::int64_t hits) {
        return std::int64_t{mostCrowdedPresses(static_cast<int>(hits))};
    };
    // Second scores are hits too, and the allowance grows with the hits.
    std::int64_t secondScores = forgiven(hittable);
    while (forgiven(hittable + secondScores) > secondScores) {
        secondScores = forgiven(hittable + secondScores);
    }
    return pointsByGrade.back() * (hittable + secondScores);
}

void playSchedule(int lastLevel, const RandomDraw& draw, const LevelOver& levelOver) {
    VirtualSchedule schedule(draw);
    Game game(schedule);
    game.startGame();

    std::int64_t created = 0;
    while (game.vars.level <= lastLevel) {
        const int levelBefore = game.vars.level;
        game.onSpawnTimer(schedule.fireNext());
        const bool levelEnded = game.vars.level != levelBefore;
        if (levelEnded || game.sprites.count() >= spritesBeforeClearing) {
            created += takeBalls(game.sprites);
        }
        if (levelEnded && !levelOver(created)) {
            return;
        }
    }
}

std::vector<std::int64_t> ballsByEndOfLevel(int lastLevel, const RandomDraw& draw) {
    std::vector<std::int64_t> balls;
    balls.reserve(static_cast<std::size_t>(std::max(lastLevel, 0)));
    playSchedule(lastLevel, draw, [&](std::int64_t ballsSoFar) {
        balls.push_back(ballsSoFar);
        return true;
    });
    return balls;
}

ScoreCeiling::ScoreCeiling()
    : player([this](std::stop_token stop) {
          // Random draws only place balls and roll for the heart bonus, which is no ball: the
          // lowest draw of every range serves as well as any.
          playSchedule(
              highestLevel, [](int) { return 0; },
              [&](std::int64_t ballsSoFar) {
                  {
                      const std::lock_guard lock(mutex);
                      ceilings.push_back(reachableScore(ballsSoFar));
                  }
                  levelReady.notify_all();
                  return !stop.stop_requested();
              });
      }) {}

std::int64_t ScoreCeiling::at(int level) const {
    if (level < 1 || level > highestLevel) {
        throw std::out_of_range("no score ceiling for level " + std::to_string(level));
    }
    const auto index = static_cast<std::size_t>(level - 1);
    std::unique_lock lock(mutex);
    levelReady.wait(lock, [&] { return ceilings.size() > index; });
    return ceilings[index];
}

} // namespace vintor::server
