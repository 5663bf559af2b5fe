#include "app/frame_clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

/// A clock the test moves by hand.
class FrameClockTest : public testing::Test {
protected:
    std::int64_t time = 0;
    FrameClock clock{[this] { return std::chrono::milliseconds(time); }};

    /// Tries a tick at each of `times` and returns how many ran.
    int tryTicksAt(const std::vector<std::int64_t>& times) {
        int ran = 0;
        for (std::int64_t at : times) {
            time = at;
            ran += clock.tryTick();
        }
        return ran;
    }
};

struct SpacingCase {
    std::int64_t at;
    bool ticks;
    std::int64_t untilNextAfterwards;
};

// Catches ticks closer than 10 ms (a faster game) or a wait that counts from the wrong moment.
TEST_F(FrameClockTest, TicksAreAtLeastTenMillisecondsApart) {
    const SpacingCase steps[] = {
        {0, false, 10}, {9, false, 1},  {10, true, 10}, {15, false, 5},
        {19, false, 1}, {20, true, 10}, {47, true, 10}, {50, false, 7},
    };
    for (const SpacingCase& step : steps) {
        time = step.at;
        EXPECT_EQ(clock.tryTick(), step.ticks) << "at " << step.at;
        EXPECT_EQ(clock.untilNextTick(), std::chrono::milliseconds(step.untilNextAfterwards))
            << "at " << step.at;
    }
}

// Catches a wait rounded to whole milliseconds, which would let the ticker sleep past the tick
// (a slower game) or wake before it.
TEST(FrameClock, MeasuresTheWaitToTheMicrosecond) {
    FrameTime time{0};
    FrameClock clock([&] { return time; });
    time = FrameTime(9'400);
    EXPECT_FALSE(clock.tryTick());
    EXPECT_EQ(clock.untilNextTick(), FrameTime(600));
    time = FrameTime(10'000);
    EXPECT_TRUE(clock.tryTick());
}

// Catches a rate shown before a whole second has been measured, or a window closed early.
TEST_F(FrameClockTest, TheRateIsZeroUntilTheFirstSecondCloses) {
    std::vector<std::int64_t> everyTenMs;
    for (std::int64_t at = 10; at < 1000; at += 10) {
        everyTenMs.push_back(at);
    }
    EXPECT_EQ(tryTicksAt(everyTenMs), 99);
    EXPECT_EQ(clock.frameRate(), 0);
    EXPECT_EQ(tryTicksAt({1000}), 1);
    EXPECT_EQ(clock.frameRate(), 100);
}

// Catches a window that does not restart at its closing tick, or a rate that is not kept until
// the next window closes.
TEST_F(FrameClockTest, EachWindowCountsItsOwnTicksOverItsOwnLength) {
    tryTicksAt({1000});
    EXPECT_EQ(clock.frameRate(), 1);
    tryTicksAt({1500, 1999});
    EXPECT_EQ(clock.frameRate(), 1);
    tryTicksAt({2600});
    // Three ticks over 1600 ms: 1.875 a second.
    EXPECT_EQ(clock.frameRate(), 2);
}

struct RateCase {
    std::int64_t ticks;
    std::int64_t elapsedMs;
    int expected;
};

// Catches truncation or halves rounded away from zero.
TEST(TicksPerSecond, RoundsToTheNearestAndHalvesToEven) {
    const RateCase cases[] = {
        {100, 1000, 100}, {1, 2000, 0},     {3, 2000, 2},     {5, 2000, 2},     {7, 2000, 4},
        {101, 1001, 101}, {99, 1010, 98},   {67, 1005, 67},   {65, 1000, 65},   {2, 4000, 0},
        {1, 1000, 1},     {199, 2000, 100}, {201, 2000, 100}, {203, 2000, 102},
    };
    for (const RateCase& c : cases) {
        EXPECT_EQ(ticksPerSecond(c.ticks, c.elapsedMs), c.expected)
            << c.ticks << " ticks in " << c.elapsedMs << " ms";
    }
}

} // namespace
} // namespace vintor
