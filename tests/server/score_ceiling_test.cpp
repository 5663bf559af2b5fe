#include "running_server.h"
#include "score_ceiling.h"

#include <gtest/gtest.h>
#include <random>

namespace vintor::server {
namespace {

/// Levels enough to pass every change of the schedule (the last one comes at level 31).
constexpr int levelsThroughEveryChange = 40;

// Catches a count that misses the main spawner's balls or lets another spawner in at level 1.
TEST(ScoreCeiling, LevelOneEndsAfterTheMainSpawnersTwentyTwoBalls) {
    const auto balls = ballsByEndOfLevel(1, [](int) { return 0; });
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0], 22);
}

// Catches a run that loses balls between levels: each level adds at least its 2L + 20 main
// spawns, and later levels, with more spawners, add more than earlier ones.
TEST(ScoreCeiling, EveryLevelAddsAtLeastItsMainSpawnsAndMoreThanTheLevelBefore) {
    const auto balls = ballsByEndOfLevel(levelsThroughEveryChange, [](int) { return 0; });
    ASSERT_EQ(balls.size(), static_cast<std::size_t>(levelsThroughEveryChange));
    std::int64_t previousGain = 0;
    for (int level = 2; level <= levelsThroughEveryChange; ++level) {
        const std::int64_t gain = balls[level - 1] - balls[level - 2];
        EXPECT_GE(gain, 2 * level + 20) << "level " << level;
        EXPECT_GT(gain, previousGain) << "level " << level;
        previousGain = gain;
    }
}

// Catches a ceiling that depends on luck: draws only place balls and roll for the bonus, so the
// lowest, the highest and random draws give the same counts.
TEST(ScoreCeiling, RandomDrawsDoNotChangeTheNumberOfBalls) {
    std::mt19937 generator(7);
    const RandomDraw lowest = [](int) { return 0; };
    const RandomDraw highest = [](int n) { return n - 1; };
    const RandomDraw seeded = [&generator](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(generator);
    };
    const auto expected = ballsByEndOfLevel(levelsThroughEveryChange, lowest);
    EXPECT_EQ(ballsByEndOfLevel(levelsThroughEveryChange, highest), expected);
    EXPECT_EQ(ballsByEndOfLevel(levelsThroughEveryChange, seeded), expected);
}

// Catches a table that is off by a level or not the score a person reaches with its balls.
TEST(ScoreCeiling, WhatAPersonReachesWithTheBallsUpToTheEndOfTheLevel) {
    const ScoreCeiling& ceiling = test::sharedCeiling();
    const auto balls = ballsByEndOfLevel(levelsThroughEveryChange, [](int) { return 0; });
    for (int level = 1; level <= levelsThroughEveryChange; ++level) {
        EXPECT_EQ(ceiling.at(level), reachableScore(balls[level - 1])) << "level " << level;
    }
    EXPECT_GT(ceiling.at(ScoreCeiling::highestLevel), ceiling.at(ScoreCeiling::highestLevel - 1));
    EXPECT_THROW(ceiling.at(ScoreCeiling::highestLevel + 1), std::out_of_range);
}

// Catches a ceiling that lets a program's stacked shots through: every ball at its best grade,
// 5 points, and a fiftieth more for the second scores a person makes by chance, a few balls
// more for timers at the edges of their schedule, and nothing beyond; and one that leaves out
// that the second scores, being hits, raise their own allowance.
TEST(ScoreCeiling, FivePointsABallAndAFiftiethMore) {
    EXPECT_EQ(reachableScore(0), 5 * (8 + 3));
    EXPECT_EQ(reachableScore(992), 5 * (1000 + 3 + 20));
    EXPECT_EQ(reachableScore(4992), 5 * (5000 + 3 + 102));
}

} // namespace
} // namespace vintor::server
