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

// Catches a rate that counts a still screen's sleep as time without ticks (a rate near zero once
// it wakes), or forgets the ticks that ran before it slept.
TEST_F(FrameClockTest, ASleepCountsNeitherAsTimeNorAsTicks) {
    std::vector<std::int64_t> beforeTheSleep;
    std::vector<std::int64_t> afterIt;
    for (std::int64_t at = 10; at <= 500; at += 10) {
        beforeTheSleep.push_back(at);
        afterIt.push_back(60'000 + at);
    }
    tryTicksAt(beforeTheSleep);
    clock.rest();
    time = 60'000;
    EXPECT_EQ(clock.untilNextTick(), FrameTime::zero()) << "the tick after a sleep is late";
    EXPECT_EQ(tryTicksAt({60'000}), 1);
    afterIt.pop_back();
    tryTicksAt(afterIt);
    EXPECT_EQ(clock.frameRate(), 0) << "a second of ticking has not yet passed";
    tryTicksAt({60'500});
    EXPECT_EQ(clock.frameRate(), 100);
}

/// Milliseconds as the beat counts them.
constexpr FrameTime ms(std::int64_t count) {
    return std::chrono::milliseconds(count);
}

// Catches a timer started again with its whole interval to go, as if a game had found it just
// started, or one that fires on its beat but then counts on from when that firing came late.
TEST(TimerBeat, AStartedTimerFiresOnTheBeatItKeptUntilOneFiringComesOnTime) {
    TimerBeat beat;
    // Stopped at 1000 ms with 300 of 1000 left: its beat is at 1300, 2300, ...
    beat.rest(ms(1000), ms(300), ms(1000));
    beat.resume(ms(5000));
    EXPECT_EQ(beat.alarmAt(), ms(5300));
    // Held up 5 ms: the next beat is still at 6300.
    beat.firedByAlarm(ms(5305));
    EXPECT_EQ(beat.alarmAt(), ms(6300));
    beat.firedByAlarm(ms(6300));
    EXPECT_EQ(beat.alarmAt(), std::nullopt) << "on time, its own countdown keeps the beat";
}

// Catches a timer fired twice for one beat: by its own countdown, held up, and by the alarm.
TEST(TimerBeat, AFiringByItsOwnCountdownStandsForTheOneDue) {
    TimerBeat beat;
    beat.rest(ms(0), ms(40), ms(100));
    beat.resume(ms(1010));
    EXPECT_EQ(beat.alarmAt(), ms(1040));
    beat.firedByItself();
    EXPECT_EQ(beat.alarmAt(), ms(1140));
}

struct RestCase {
    const char* what;
    /// The timer's second rest, after the first at 0 ms with 250 of 1000 left, a start at
    /// 2000 ms and an on-time firing on its beat at 2250 ms.
    std::int64_t restAt;
    std::int64_t remaining;
    std::int64_t interval;
    /// Its first firing after a start at 10 000 ms.
    std::int64_t firesAt;
};

// Catches a beat that drifts by the millisecond the timer cuts off its countdown at each rest,
// and one kept after the window's rule restarted the timer.
TEST(TimerBeat, ARestKeepsTheBeatUnlessANewIntervalRestartedTheTimer) {
    const RestCase cases[] = {
        {"read a little short", 2400, 849, 1000, 10'250},
        {"restarted meanwhile", 2400, 500, 1000, 10'900},
    };
    for (const RestCase& c : cases) {
        TimerBeat beat;
        beat.rest(ms(0), ms(250), ms(1000));
        beat.resume(ms(2000));
        beat.firedByAlarm(ms(2250));
        beat.rest(ms(c.restAt), ms(c.remaining), ms(c.interval));
        beat.resume(ms(10'000));
        EXPECT_EQ(beat.alarmAt(), ms(c.firesAt)) << c.what;
    }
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
