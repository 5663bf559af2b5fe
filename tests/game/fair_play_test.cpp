#include "game/fair_play.h"
#include "game/replay_format.h"
#include "game/replay_verifier.h"
#include "support/played_game.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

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

/// A record keeps the times of the ticks between two other events only spread evenly, which may
/// put the time a ball showed a millisecond or two off: the reactions of a played game keep a
/// frame period off the bound, which the rule's own table holds to the millisecond.
constexpr std::int64_t recordedTickSlackMs = framePeriodMs;

/// Aims at each ball in the tick that shows it and presses `reactionMs` later.
void reactIn(PlayStyle& style, std::int64_t reactionMs) {
    style.aimFrame = 2;
    style.reactionFromMs = reactionMs;
    style.reactionToMs = reactionMs;
    style.aimErrorPx = 0;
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

// Catches a rule that refuses a person's game on a busy machine, with a long wait at the start, or
// with a person's fastest reactions and double-clicks or a chattering button, lets a held, slowed
// or timer-tampered game, a player who presses sooner than a person reacts or faster than a person
// clicks through, or a watchdog that judges a game otherwise than the check of its record does.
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
                     RecordRefusal::inhumanReaction},
        FairnessCase{
            "ReactsAtAPersonsFastest",
            with(human(28),
                 [](PlayStyle& style) { reactIn(style, humanReactionMs + recordedTickSlackMs); }),
            std::nullopt},
        FairnessCase{
            "ReactsFasterThanAPerson",
            with(human(29),
                 [](PlayStyle& style) { reactIn(style, humanReactionMs - recordedTickSlackMs); }),
            RecordRefusal::inhumanReaction},
        FairnessCase{"StartWaitOverrunByTheLongestStall",
                     with(human(30), [](PlayStyle& style) { style.startWaitOverrunMs = 250; }),
                     std::nullopt},
        FairnessCase{"StartWaitOverrunBeyondTheLongestStall",
                     with(human(31), [](PlayStyle& style) { style.startWaitOverrunMs = 251; }),
                     RecordRefusal::notRealTime},
        FairnessCase{"PersonsFastestDoubleClicks",
                     with(human(32),
                          [](PlayStyle& style) {
                              style.repeatEveryPresses = 10;
                              style.repeatAfterMs = 50;
                          }),
                     std::nullopt},
        FairnessCase{"ChatteringButton",
                     with(human(33),
                          [](PlayStyle& style) {
                              style.repeatEveryPresses = 60;
                              style.repeatAfterMs = 2;
                          }),
                     std::nullopt},
        FairnessCase{"DoubleClicksFasterThanAPerson",
                     with(human(34),
                          [](PlayStyle& style) {
                              style.repeatEveryPresses = 10;
                              style.repeatAfterMs = 49;
                          }),
                     RecordRefusal::inhumanPace},
        FairnessCase{"PressesAtAMachinesPace",
                     with(human(35),
                          [](PlayStyle& style) {
                              style.pressSpacingMs = framePeriodMs;
                              style.repeatEveryPresses = 1;
                              style.repeatAfterMs = framePeriodMs;
                          }),
                     RecordRefusal::inhumanPace}),
    [](const auto& info) { return std::string(info.param.name); });

/// A rule whose spawn timers play no part: they are due far beyond the test.
FairPlay startedWithoutTimers() {
    FairPlay fairPlay;
    fairPlay.start(0);
    for (const SpawnTimer timer : {SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late}) {
        fairPlay.intervalSet(timer, 1'000'000, 0);
    }
    return fairPlay;
}

struct TickCase {
    const char* name;
    /// Ticks spread evenly over each of the first two rate windows.
    std::int64_t firstWindowTicks;
    std::int64_t secondWindowTicks;
    /// One wait of this long after the first second, in place of the ticks it spans.
    std::int64_t stallMs;
    bool fair;
};

class TickTimes : public ::testing::TestWithParam<TickCase> {};

// Catches a bound off by one or moved: a stall of 250 ms and 60 ticks a second are allowed, a
// millisecond or a tick beyond them is not, in the second window as in the first.
TEST_P(TickTimes, AreHeldToTheStallAndRateBounds) {
    constexpr std::int64_t stallFromMs = 1000;
    FairPlay fairPlay = startedWithoutTimers();
    const TickCase& ticks = GetParam();
    for (const auto& [window, count] :
         {std::pair{0, ticks.firstWindowTicks}, std::pair{1, ticks.secondWindowTicks}}) {
        for (std::int64_t tick = 0; tick < count; ++tick) {
            const std::int64_t atMs = window * tickRateWindowMs + tick * tickRateWindowMs / count;
            if (atMs > stallFromMs && atMs <= stallFromMs + ticks.stallMs) {
                continue;
            }
            fairPlay.ticked(atMs);
            if (atMs == stallFromMs && ticks.stallMs > 0) {
                fairPlay.ticked(stallFromMs + ticks.stallMs);
            }
        }
    }
    // The tick that closes the second window has it judged.
    fairPlay.ticked(2 * tickRateWindowMs);
    EXPECT_EQ(!fairPlay.breach().has_value(), ticks.fair) << fairPlay.detail();
}

INSTANTIATE_TEST_SUITE_P(Bounds, TickTimes,
                         ::testing::Values(TickCase{"Steady", 500, 500, 0, true},
                                           TickCase{"LongestStall", 500, 500, 250, true},
                                           TickCase{"StallTooLong", 500, 500, 251, false},
                                           TickCase{"SlowestRate", 300, 300, 0, true},
                                           TickCase{"TooSlow", 299, 500, 0, false},
                                           TickCase{"TooSlowAfterAFullWindow", 500, 299, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FiringCase {
    const char* name;
    /// The main spawner fires on time at 1000 ms, then at this time, a tick every frame period.
    std::int64_t secondFiringMs;
    bool fair;
};

class SpawnerFirings : public ::testing::TestWithParam<FiringCase> {};

// Catches a bound off by one, or loosened: a firing may come 10 ms early or 250 ms late, not a
// millisecond beyond.
TEST_P(SpawnerFirings, AreHeldToTheirSchedule) {
    constexpr int intervalMs = 1000;
    FairPlay fairPlay = startedWithoutTimers();
    fairPlay.intervalSet(SpawnTimer::main, intervalMs, 0);
    bool firedAgain = false;
    for (std::int64_t atMs = framePeriodMs; atMs <= 3 * intervalMs; atMs += framePeriodMs) {
        fairPlay.ticked(atMs);
        if (atMs == intervalMs) {
            fairPlay.fired(SpawnTimer::main, atMs);
        }
        if (!firedAgain && atMs + framePeriodMs > GetParam().secondFiringMs) {
            fairPlay.fired(SpawnTimer::main, GetParam().secondFiringMs);
            firedAgain = true;
        }
    }
    EXPECT_EQ(!fairPlay.breach().has_value(), GetParam().fair) << fairPlay.detail();
}

INSTANTIATE_TEST_SUITE_P(Bounds, SpawnerFirings,
                         ::testing::Values(FiringCase{"OnTime", 2000, true},
                                           FiringCase{"LatestAllowed", 2250, true},
                                           FiringCase{"TooLate", 2251, false},
                                           FiringCase{"EarliestAllowed", 1990, true},
                                           FiringCase{"TooEarly", 1989, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
    const char* name;
    /// Hits this long after their balls showed, then hits this long after theirs.
    int firstHits;
    std::int64_t firstReactionMs;
    int lastHits;
    std::int64_t lastReactionMs;
    bool fair;
};

class HitReactions : public ::testing::TestWithParam<HitCase> {};

// Catches the 100 ms reaction bound off by one or dropped for balls already visible, and the
// allowance of lucky hits loosened beyond three and a twentieth.
TEST_P(HitReactions, AreHeldToAPersonsReaction) {
    FairPlay fairPlay = startedWithoutTimers();
    const HitCase& hits = GetParam();
    for (int hit = 0; hit < hits.firstHits + hits.lastHits; ++hit) {
        const std::int64_t visibleMs = std::int64_t{1000} * hit;
        fairPlay.hit(visibleMs, visibleMs + (hit < hits.firstHits ? hits.firstReactionMs
                                                                  : hits.lastReactionMs));
    }
    EXPECT_EQ(!fairPlay.breach().has_value(), hits.fair) << fairPlay.detail();
    if (!hits.fair) {
        EXPECT_EQ(fairPlay.breach(), Unfairness::inhumanReaction);
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, HitReactions,
                         ::testing::Values(HitCase{"AtAPersonsFastest", 100, 100, 0, 0, true},
                                           HitCase{"SoonerThanAPerson", 100, 99, 0, 0, false},
                                           // Three lucky hits and one in twenty: 8 of 100.
                                           HitCase{"AllLuckyHitsAllowed", 92, 200, 8, 99, true},
                                           HitCase{"OneLuckyHitTooMany", 91, 200, 9, 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PaceCase {
    const char* name;
    int presses;
    std::int64_t spacingMs;
    /// Whether a frame tick comes between two presses.
    bool ticksBetween;
    bool fair;
};

class PressPace : public ::testing::TestWithParam<PaceCase> {};

// Catches the 50 ms spacing off by one or moved, presses the game takes in one frame let through,
// or crowded presses forgiven more than three times before the first hits.
TEST_P(PressPace, IsHeldToAPersonsPace) {
    FairPlay fairPlay = startedWithoutTimers();
    const PaceCase& pace = GetParam();
    for (int press = 0; press < pace.presses; ++press) {
        const std::int64_t atMs = framePeriodMs + press * pace.spacingMs;
        if (pace.ticksBetween) {
            fairPlay.ticked(atMs);
        }
        fairPlay.pressed(atMs);
    }
    EXPECT_EQ(!fairPlay.breach().has_value(), pace.fair) << fairPlay.detail();
    if (!pace.fair) {
        EXPECT_EQ(fairPlay.breach(), Unfairness::inhumanPace);
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, PressPace,
                         ::testing::Values(PaceCase{"FastestDoubleClicks", 100, 50, true, true},
                                           PaceCase{"FasterThanAPerson", 5, 49, true, false},
                                           PaceCase{"AFewChattered", 4, 1, true, true},
                                           PaceCase{"ChatteredOnceTooOften", 5, 1, true, false},
                                           PaceCase{"ManyInOneFrame", 5, 50, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecondScoreCase {
    const char* name;
    int hits;
    /// How many of the last hits were second scores of their press or ball.
    int secondScores;
    bool fair;
};

class SecondScores : public ::testing::TestWithParam<SecondScoreCase> {};

// Catches second scores let through without bound, or bounded tighter than a person's luck:
// three and a fiftieth of the hits.
TEST_P(SecondScores, AreHeldToAPersonsLuck) {
    FairPlay fairPlay = startedWithoutTimers();
    const SecondScoreCase& scores = GetParam();
    for (int hit = 0; hit < scores.hits; ++hit) {
        const std::int64_t visibleMs = std::int64_t{1000} * hit;
        fairPlay.hit(visibleMs, visibleMs + 200);
        if (hit >= scores.hits - scores.secondScores) {
            fairPlay.scoredAgain();
        }
    }
    EXPECT_EQ(!fairPlay.breach().has_value(), scores.fair) << fairPlay.detail();
    if (!scores.fair) {
        EXPECT_EQ(fairPlay.breach(), Unfairness::inhumanPace);
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, SecondScores,
                         ::testing::Values(SecondScoreCase{"AsOftenAsLuckAllows", 100, 5, true},
                                           SecondScoreCase{"OnceTooOften", 100, 6, false},
                                           SecondScoreCase{"FourBeforeFiftyHits", 8, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vintor::test
