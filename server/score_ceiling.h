#pragma once

#include "protocol/score_protocol.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vintor::server {

/// A source of the game's random draws: a number in 0..n-1.
using RandomDraw = std::function<int(int n)>;

/// Told the balls created so far at the end of each level, in order; false stops the play.
using LevelOver = std::function<bool(std::int64_t ballsSoFar)>;

/// Plays the game's own spawn schedule in virtual time, from the start of a game until
/// `lastLevel` is over or `levelOver` says stop. Nobody shoots, so no ball ends early.
void playSchedule(int lastLevel, const RandomDraw& draw, const LevelOver& levelOver);

/// For every level L (index L - 1) how many balls the spawners have created by the end of L.
std::vector<std::int64_t> ballsByEndOfLevel(int lastLevel, const RandomDraw& draw);

/// The highest score a person can reach with `balls` balls created: each hit at its best, a
/// second score of a press or a ball as often as the fair-play rule forgives one, and the balls
/// that spawn timers at the edges of their schedule make beyond it.
std::int64_t reachableScore(std::int64_t balls);

/// The highest score a game can have by the end of each level: what a person pressing at the
/// limits of the fair-play rule reaches with the balls the schedule creates by then.
class ScoreCeiling {
public:
    static constexpr int highestLevel = score_protocol::highestLevel;

    /// Starts running the schedule on a thread of its own, level by level: all thousand levels
    /// take a moment (much longer in a sanitizer build), the usual ones a few milliseconds.
    ScoreCeiling();

    /// For a level in 1..highestLevel; waits until the schedule has played that far.
    std::int64_t at(int level) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable levelReady;
    /// The ceilings of the levels played so far, level L at index L - 1.
    std::vector<std::int64_t> ceilings;
    /// Last, so that it stops before the table it fills goes.
    std::jthread player;
};

} // namespace vintor::server
