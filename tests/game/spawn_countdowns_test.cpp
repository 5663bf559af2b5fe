#include "game/spawn_countdowns.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace vintor {
namespace {

/// The window's order for timers due together, and the opposite of it.
constexpr TieOrder startOrder{SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late};
constexpr TieOrder reversedOrder{SpawnTimer::late, SpawnTimer::extra, SpawnTimer::main};
/// Longer than any case looks ahead: a timer told it stays out of the way.
constexpr int outOfTheWayMs = 60'000;

/// An interval told to a timer at a time.
struct Told {
    SpawnTimer timer;
    int intervalMs;
    std::int64_t atMs;
};

/// One call of fireNext with the clock and lateness it is given, and what it should find.
struct Fired {
    std::int64_t clockMs;
    std::int64_t lateMs;
    SpawnTimer timer;
    std::int64_t dueMs;
    std::int64_t atMs;
};

struct CountdownCase {
    const char* name;
    TieOrder tieOrder;
    std::vector<Told> told;
    std::vector<Fired> fired;
};

void PrintTo(const CountdownCase& countdownCase, std::ostream* out) {
    *out << countdownCase.name;
}

class Countdowns : public ::testing::TestWithParam<CountdownCase> {};

// Each case names the fault it catches next to it in the table below.
TEST_P(Countdowns, FireWhenTheWindowsTimersWould) {
    SpawnCountdowns countdowns(GetParam().tieOrder);
    for (const Told& told : GetParam().told) {
        countdowns.setInterval(told.timer, told.intervalMs, told.atMs);
    }
    for (std::size_t index = 0; index < GetParam().fired.size(); ++index) {
        const Fired& expected = GetParam().fired[index];
        EXPECT_EQ(countdowns.nextDueMs(), expected.dueMs) << "firing " << index;
        const SpawnCountdowns::Firing firing =
            countdowns.fireNext(expected.clockMs, expected.lateMs);
        EXPECT_EQ(firing.timer, expected.timer) << "firing " << index;
        EXPECT_EQ(firing.atMs, expected.atMs) << "firing " << index;
    }
}

using enum SpawnTimer;
/// Told at the start, these leave the main spawner alone in the cases that look at it.
constexpr Told extraOutOfTheWay{extra, outOfTheWayMs, 0};
constexpr Told lateOutOfTheWay{late, outOfTheWayMs, 0};

INSTANTIATE_TEST_SUITE_P(
    Rules, Countdowns,
    ::testing::Values(
        // Catches wrong starting intervals, or countdowns that do not start with the program.
        CountdownCase{"StartWithTheProgramsIntervals",
                      startOrder,
                      {},
                      {{0, 0, main, 1000, 1000},
                       {1000, 0, late, 1000, 1000},
                       {1000, 0, main, 2000, 2000},
                       {2000, 0, extra, 2000, 2000}}},
        // Catches a new interval counted from the start of the old countdown, or not taken at all.
        CountdownCase{"NewIntervalCountsDownFromThatMoment",
                      startOrder,
                      {extraOutOfTheWay, lateOutOfTheWay, {main, 700, 400}},
                      {{400, 0, main, 1100, 1100}, {1100, 0, main, 1800, 1800}}},
        // Catches a countdown restarted by the interval it already has.
        CountdownCase{"SameIntervalKeepsItsCountdown",
                      startOrder,
                      {extraOutOfTheWay, lateOutOfTheWay, {main, 1000, 600}},
                      {{600, 0, main, 1000, 1000}, {1000, 0, main, 2000, 2000}}},
        // Catches timers due together fired in a fixed order instead of the one given.
        CountdownCase{"TimersDueTogetherFireInTheTieOrder",
                      reversedOrder,
                      {{main, 500, 0}, {extra, 500, 0}, {late, 500, 0}},
                      {{0, 0, late, 500, 500},
                       {500, 0, extra, 500, 500},
                       {500, 0, main, 500, 500},
                       {500, 0, late, 1000, 1000}}},
        // Catches a late firing that pushes the next one back: the beat stays on the due times.
        CountdownCase{"LateFiringKeepsTheBeat",
                      startOrder,
                      {extraOutOfTheWay, lateOutOfTheWay, {main, 300, 0}},
                      {{0, 7, main, 300, 307}, {307, 0, main, 600, 600}}},
        // Catches a timer held past its due time that counts on from when it came.
        CountdownCase{"HeldTimerFiresWhenLetGoAndKeepsTheBeat",
                      startOrder,
                      {extraOutOfTheWay, lateOutOfTheWay, {main, 300, 0}},
                      {{450, 0, main, 300, 450}, {450, 0, main, 600, 600}}},
        // Catches a timer held past two due times that fires twice in a row to catch up.
        CountdownCase{"TimerHeldPastTwoDueTimesFiresOnce",
                      startOrder,
                      {extraOutOfTheWay, lateOutOfTheWay, {main, 300, 0}},
                      {{700, 0, main, 300, 700}, {700, 0, main, 1000, 1000}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vintor
