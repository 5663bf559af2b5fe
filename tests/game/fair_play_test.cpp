#include "game/fair_play.h"
#include "game/replay_verifier.h"
#include "support/played_game.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace vintor::test {
namespace {

/// A person's play: reacts in 180 to 400 ms to a ball that shows, aims a few pixels off, and
/// now and then presses the empty field.
PlayStyle human(std::uint64_t seed) {
    return {.seed = seed,
            .shootUntilLevel = 6,
            .aimFrame = 2,
            .reactionFromMs = 180,
            .reactionToMs = 400,
            .aimErrorPx = 6,
            .missEveryMs = 2500};
}

struct FairnessCase {
    const char* name;
    PlayStyle style;
    /// How the game's record is refused; nothing when it is verified.
    std::optional<RecordRefusal> refusal;
};

void PrintTo(const FairnessCase& fairness, std::ostream* out) {
    *out << fairness.name;
}

PlayStyle with(PlayStyle style, void (*change)(PlayStyle&)) {
    change(style);
    return style;
}

class FairnessOfPlay : public ::testing::TestWithParam<FairnessCase> {};

// Catches a rule that refuses a person's game on a busy machine, lets a held, slowed or
// timer-tampered game or a player who presses at a ball's birth through, or a watchdog that
// judges a game otherwise than the check of its record does.
TEST_P(FairnessOfPlay, TheWatchdogAndTheRecordsCheckAgree) {
    const PlayedGame played = playGames({GetParam().style}).back();
    const ReplayVerdict verdict = verifyReplay(played.record, played.score, played.level);
    const bool fair = !GetParam().refusal.has_value();
    EXPECT_EQ(verdict.verified, fair) << verdict.reason;
    EXPECT_EQ(verdict.refusal, GetParam().refusal) << verdict.reason;
    EXPECT_EQ(played.unfairPlay, !fair);
    EXPECT_GT(played.score, fair ? 100 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Players, FairnessOfPlay,
    ::testing::Values(
        FairnessCase{"PersonOnAQuietMachine", human(21), std::nullopt},
        FairnessCase{"PersonOnABusyMachine",
                     with(human(22),
                          [](PlayStyle& style) {
                              style.tickJitterMs = 40;
                              style.timerJitterMs = 150;
                          }),
                     std::nullopt},
        FairnessCase{"PersonWithTheWindowHeldUnderAQuarterSecond",
                     with(human(23),
                          [](PlayStyle& style) {
                              style.holdAtMs = 4000;
                              style.holdForMs = 200;
                          }),
                     std::nullopt},
        FairnessCase{"WindowHeldForSeconds",
                     with(human(24),
                          [](PlayStyle& style) {
                              style.holdAtMs = 4000;
                              style.holdForMs = 3000;
                          }),
                     RecordRefusal::notRealTime},
        FairnessCase{"GameSlowedToHalfItsFrameRate",
                     with(human(25), [](PlayStyle& style) { style.tickEveryMs = 20; }),
                     RecordRefusal::notRealTime},
        FairnessCase{"SpawnTimersHeldBack",
                     with(human(26), [](PlayStyle& style) { style.timersLateMs = 300; }),
                     RecordRefusal::notRealTime},
        FairnessCase{"PressesAtEachBallsBirth",
                     with(human(27),
                          [](PlayStyle& style) {
                              style.aimFrame = 0;
                              style.reactionFromMs = 1;
                              style.reactionToMs = 1;
                              style.aimErrorPx = 0;
                          }),
                     RecordRefusal::inhumanReaction}),
    [](const auto& info) { return std::string(info.param.name); });

struct TickCase {
    const char* name;
    /// Milliseconds between ticks, repeated for the first five seconds of play.
    std::int64_t everyMs;
    /// One wait of this long after the first second.
    std::int64_t stallMs;
    bool fair;
};

class TickTimes : public ::testing::TestWithParam<TickCase> {};

// Catches a bound off by one: the longest stall and the slowest frame rate are allowed, a
// millisecond or a tick beyond them is not.
TEST_P(TickTimes, AreHeldToTheStallAndRateBounds) {
    FairPlay fairPlay;
    fairPlay.start(0);
    // The spawn timers play no part here.
    for (const SpawnTimer timer : {SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late}) {
        fairPlay.intervalSet(timer, 1'000'000, 0);
    }
    std::int64_t nowMs = 0;
    const auto tickAt = [&](std::int64_t ms) {
        nowMs = ms;
        fairPlay.ticked(nowMs);
    };
    while (nowMs < 1000) {
        tickAt(nowMs + GetParam().everyMs);
    }
    if (GetParam().stallMs > 0) {
        tickAt(nowMs + GetParam().stallMs);
    }
    while (nowMs < tickRateWindowMs) {
        tickAt(nowMs + GetParam().everyMs);
    }
    EXPECT_EQ(!fairPlay.breach().has_value(), GetParam().fair) << fairPlay.detail();
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, TickTimes,
    ::testing::Values(TickCase{"Steady", 10, 0, true},
                      TickCase{"LongestStall", 10, longestStallMs, true},
                      TickCase{"StallTooLong", 10, longestStallMs + 1, false},
                      TickCase{"SlowestRate", tickRateWindowMs / fewestTicksPerWindow, 0, true},
                      TickCase{"TooSlow", tickRateWindowMs / fewestTicksPerWindow + 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vintor::test
