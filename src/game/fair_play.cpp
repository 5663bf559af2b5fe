/*
 * Judges a game from the times it is told and keeps the first breach it finds. A start resets
 * everything; after that, ticks feed the stall, frame rate and timer checks, while firings,
 * presses and hits are judged as they arrive. Each spawn timer has a window from the earliest to
 * the latest moment it can be due, which interval changes and firings move. A recorded block of
 * the thread excuses stalls and late timers around it. The hit count sets how many quick hits,
 * crowded presses and second scores are tolerated, so those limits grow with the game.
 */
#include "fair_play.h"

#include "game_constants.h"
#include "replay_format.h"
#include "spawn_countdowns.h"

#include <algorithm>

namespace vintor {

namespace {

/// A timer's firing is read off the same clock as the ticks: it may seem one frame period early.
constexpr std::int64_t earlyToleranceMs = framePeriodMs;

// In the same order as the timers array, since spawnerLate uses one index for both.
constexpr std::array<const char*, 3> spawnerNames{"main spawner", "extra spawner", "late spawner"};

} // namespace

void FairPlay::start(std::int64_t atMs) {
    *this = FairPlay{};
    // The start stands in for a previous tick, so the wait for the first tick is judged too.
    startMs = atMs;
    lastTickMs = atMs;
    windowStartMs = atMs;
    // Before the game each timer is somewhere within the interval it had. The main and extra
    // spawners' intervals before it are unknown but never longer than their first; the late
    // spawner's never changes.
    timers = {
        Countdown{mainSpawnerStartMs, false, atMs, atMs + mainSpawnerStartMs, std::nullopt},
        Countdown{extraSpawnerStartMs, false, atMs, atMs + extraSpawnerStartMs, std::nullopt},
        Countdown{lateSpawnerStartMs, true, atMs, atMs + lateSpawnerStartMs, std::nullopt},
    };
}

void FairPlay::intervalSet(SpawnTimer timer, int milliseconds, std::int64_t atMs) {
    Countdown& countdown = of(timer);
    // A known interval whose new setting does not restart the countdown leaves both the due time
    // and the stored interval as they were.
    if (countdown.intervalKnown && !restartsCountdown(countdown.intervalMs, milliseconds)) {
        return;
    }
    const std::int64_t dueMs = atMs + milliseconds;
    if (countdown.intervalKnown) {
        countdown.earliestMs = dueMs;
        countdown.latestMs = dueMs;
    } else {
        // The interval it had before the game is unknown: the countdown was kept, or it
        // started again now.
        countdown.earliestMs = std::min(countdown.earliestMs, dueMs);
        // The window is widened to cover both possibilities. If it was 0 to 1000 and an interval
        // of 800 is set at 500, it becomes 0 to 1300.
        countdown.latestMs = std::max(countdown.latestMs, dueMs);
    }
    countdown.intervalMs = milliseconds;
    countdown.intervalKnown = true;
}

// Only the latest block is remembered; a new one replaces the one before.
void FairPlay::blocked(std::int64_t fromMs, std::int64_t untilMs) {
    blockFromMs = fromMs;
    blockUntilMs = untilMs;
}

// The usual stall allowance plus the part of the span that the block covers. For a block from 1000
// to 1400 and a span from 990 to 1500, 400 ms were held, so 650 ms are allowed.
std::int64_t FairPlay::allowedStillMs(std::int64_t fromMs, std::int64_t untilMs) const {
    const std::int64_t heldMs =
        std::max<std::int64_t>(0, std::min(untilMs, blockUntilMs) - std::max(fromMs, blockFromMs));
    return longestStallMs + heldMs;
}

void FairPlay::checkStill(std::int64_t nowMs) {
    const std::int64_t stillMs = nowMs - lastTickMs;
    if (stillMs > allowedStillMs(lastTickMs, nowMs)) {
        breakWith(Unfairness::notRealTime, "no frame tick for " + std::to_string(stillMs) +
                                               " ms until " + std::to_string(nowMs - startMs) +
                                               " ms");
    }
}

void FairPlay::ticked(std::int64_t atMs) {
    // Must run before lastTickMs is replaced, as it measures the gap from the previous tick.
    checkStill(atMs);
    lastTickMs = atMs;
    tickedSincePress = true;
    // Runs before this tick is counted, so a tick exactly on a window's end belongs to the next
    // window.
    judgeRate(atMs);
    ++windowTicks;
    checkTimers(atMs);
}

void FairPlay::judgeRate(std::int64_t atMs) {
    // A long gap can close several windows at once; those after the first hold no ticks and fall
    // short as well. A window still open when the game ends is not judged here.
    while (atMs >= windowStartMs + tickRateWindowMs) {
        if (windowTicks < fewestTicksPerWindow) {
            breakWith(Unfairness::notRealTime,
                      std::to_string(windowTicks) + " frame ticks in the " +
                          std::to_string(tickRateWindowMs) + " ms from " +
                          std::to_string(windowStartMs - startMs) + " ms, at least " +
                          std::to_string(fewestTicksPerWindow));
        }
        windowStartMs += tickRateWindowMs;
        windowTicks = 0;
    }
}

// Holds when the timer may have been due by the end of the block and no more than one stall
// allowance has passed since then.
bool FairPlay::heldUpByBlock(const Countdown& countdown, std::int64_t atMs) const {
    return countdown.earliestMs <= blockUntilMs && atMs <= blockUntilMs + longestStallMs;
}

void FairPlay::fired(SpawnTimer timer, std::int64_t atMs) {
    Countdown& countdown = of(timer);
    const bool heldUp = heldUpByBlock(countdown, atMs);
    // Too early is measured from the earliest due time and too late from the latest, so
    // uncertainty about the schedule counts in the game's favour.
    if (atMs < countdown.earliestMs - earlyToleranceMs ||
        (atMs > countdown.latestMs + longestStallMs && !heldUp)) {
        breakWith(Unfairness::notRealTime,
                  spawnerLate(static_cast<std::size_t>(timer), " fired ", atMs));
    }
    // When it was really due, as far as this firing tells.
    const std::int64_t dueFromMs =
        heldUp ? countdown.earliestMs : std::max(countdown.earliestMs, atMs - longestStallMs);
    // Narrows the window before adding the interval. With a window of 0 to 1000 and an interval of
    // 1000, a firing at 1100 was due between 850 and 1000, so the next is due between 1850 and
    // 2000. An exactly known due time stays exact, and late firings do not shift the schedule.
    const std::int64_t dueUntilMs = std::min(countdown.latestMs, atMs + earlyToleranceMs);
    countdown.earliestMs = dueFromMs + countdown.intervalMs;
    // The max keeps the window from turning inside out after a firing outside its bounds.
    countdown.latestMs = std::max(dueFromMs, dueUntilMs) + countdown.intervalMs;
    countdown.lastFiredMs = atMs;
}

void FairPlay::hit(std::optional<std::int64_t> visibleMs, std::int64_t pressedMs) {
    ++hits;
    // A press 99 ms after the ball showed counts as anticipated, one at 100 ms does not.
    if (!visibleMs || pressedMs - *visibleMs < humanReactionMs) {
        ++anticipatedHits;
    }
    // The current hit is already counted, so it can raise the limit: at 40 hits 5 are allowed and
    // a sixth breaks the rule.
    if (anticipatedHits > mostAnticipatedHits(hits)) {
        breakWith(Unfairness::inhumanReaction,
                  std::to_string(anticipatedHits) + " of " + std::to_string(hits) +
                      " hits pressed sooner than " + std::to_string(humanReactionMs) +
                      " ms after their ball showed");
    }
}

void FairPlay::pressed(std::int64_t atMs) {
    // The first press has nothing to be compared with and is never crowded. Later ones are
    // measured from the press just before, even if that one was crowded itself.
    if (lastPressMs && (atMs - *lastPressMs < fastestPressSpacingMs || !tickedSincePress)) {
        ++crowdedPresses;
    }
    lastPressMs = atMs;
    tickedSincePress = false;
    if (crowdedPresses > mostCrowdedPresses(hits)) {
        breakWith(Unfairness::inhumanPace,
                  std::to_string(crowdedPresses) + " presses by " + std::to_string(atMs - startMs) +
                      " ms came sooner than " + std::to_string(fastestPressSpacingMs) +
                      " ms after the press before, or in its frame, with " + std::to_string(hits) +
                      " hits");
    }
}

// Counted apart from crowded presses, so neither uses up the other's allowance.
void FairPlay::scoredAgain() {
    ++secondScores;
    if (secondScores > mostCrowdedPresses(hits)) {
        breakWith(Unfairness::inhumanPace, std::to_string(secondScores) +
                                               " presses or balls scored more than once, with " +
                                               std::to_string(hits) + " hits");
    }
}

// Changes no schedule and counts no tick, so it can be called between ticks. The frame rate is
// left to ticked.
void FairPlay::check(std::int64_t nowMs) {
    checkStill(nowMs);
    checkTimers(nowMs);
}

void FairPlay::checkTimers(std::int64_t nowMs) {
    for (std::size_t index = 0; index < timers.size(); ++index) {
        const Countdown& countdown = timers[index];
        // Waits until even the latest possible due time is overdue by more than a stall.
        if (nowMs > countdown.latestMs + longestStallMs && !heldUpByBlock(countdown, nowMs)) {
            breakWith(Unfairness::notRealTime, spawnerLate(index, " did not fire for ", nowMs));
        }
    }
}

std::string FairPlay::spawnerLate(std::size_t timer, const char* what, std::int64_t atMs) const {
    const Countdown& countdown = timers[timer];
    // Measured from the previous firing, so fired builds its message before it stores the new
    // time.
    const std::int64_t sinceMs = atMs - countdown.lastFiredMs.value_or(startMs);
    return std::string(spawnerNames[timer]) + what + std::to_string(sinceMs) + " ms after " +
           (countdown.lastFiredMs ? "the last" : "the start") + ", interval " +
           std::to_string(countdown.intervalMs) + " ms";
}

// Later breaches are dropped, so kind and reason always describe the same, first one.
void FairPlay::breakWith(Unfairness what, std::string why) {
    if (!kind) {
        kind = what;
        reason = std::move(why);
    }
}

} // namespace vintor
