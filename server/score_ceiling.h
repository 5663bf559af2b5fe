#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

namespace vintor::server {

/// A source of the game's random draws: a number in 0..n-1.
using RandomDraw = std::function<int(int n)>;

/// Plays the game's own spawn schedule in virtual time, from the start of a game until
/// `lastLevel` is over, and returns for every level L (index L - 1) how many balls the
/// spawners have created by the end of L. Nobody shoots, so no ball ends early.
std::vector<std::int64_t> ballsByEndOfLevel(int lastLevel, const RandomDraw& draw);

/// The highest score a game can have by the end of each level: 10 points for every ball the
/// schedule can create, twice the best hit, which leaves room for timers that run late.
class ScoreCeiling {
public:
    static constexpr int highestLevel = 1000;
    static constexpr std::int64_t pointsPerBall = 10;

    /// Starts running the schedule on a thread of its own: it takes a moment (much longer in a
    /// sanitizer build), and the server can serve its page meanwhile.
    ScoreCeiling();

    /// For a level in 1..highestLevel; the first calls wait until the table is ready.
    std::int64_t at(int level) const;

private:
    std::shared_future<std::vector<std::int64_t>> ceilings;
};

} // namespace vintor::server
