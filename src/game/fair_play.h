#pragma once

#include "platform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vintor {

/// How long the game may stand still: no frame tick and no due spawn timer may wait longer. A
/// busy machine holds the window thread for tens of milliseconds at worst; a dragged or held
/// window, or a game stopped in a debugger, for far longer.
inline constexpr std::int64_t longestStallMs = 250;
/// The frame rate is judged over windows of this much play...
inline constexpr std::int64_t tickRateWindowMs = 5000;
/// ...each of which must hold at least this many ticks: 60 of every second's 100. A game slowed
/// down to give its player more time falls below it.
inline constexpr std::int64_t fewestTicksPerWindow = 300;
/// A hit pressed sooner than this after its ball became visible was anticipated, not seen: no
/// sprinter's start counts sooner than 100 ms after the gun.
inline constexpr std::int64_t humanReactionMs = 100;
/// Anticipated hits a human player makes by chance: a press at one ball that a new one, born
/// under it, takes instead. A few, and a twentieth of the hits.
constexpr int mostAnticipatedHits(int hits) {
    constexpr int byChance = 3;
    constexpr int hitsPerLuckyOne = 20;
    return byChance + hits / hitsPerLuckyOne;
}
/// Two presses of one hand come at least this far apart. The fastest people double-click with
/// about 60 ms between the presses, and sustained clicking records (14 to 16 presses a second)
/// average 65 ms, so a bound that lets the fastest double-click through lets any person's pace
/// through. 10 ms less for the clock: a press is timed when the window takes it, which a
/// frame's work may put off by up to a frame period.
inline constexpr std::int64_t fastestPressSpacingMs = 50;
/// Presses closer than that, or two with no frame tick between them, that a person makes by
/// accident: a worn mouse button chatters, repeating a press within a few ms, and a thread held
/// up hands over the presses queued meanwhile together. A few, and a fiftieth of the hits, so
/// that they never buy more than a fiftieth more points. A press scores twice as rarely by a
/// person's luck (a shot on the seam of two balls side by side, a ball swelling under two shots
/// at once), so second scores get an allowance of the same size: a program aiming for them
/// gains at most another fiftieth.
constexpr int mostCrowdedPresses(int hits) {
    constexpr int byChance = 3;
    constexpr int hitsPerCrowdedOne = 50;
    return byChance + hits / hitsPerCrowdedOne;
}

/// The ways a game can fail to be fair.
enum class Unfairness {
    /// The game stood still, ran slow, or its spawn timers fired off their schedule.
    notRealTime,
    /// Too many hits came sooner than a person can react.
    inhumanReaction,
    /// Too many presses came closer together than a person can press.
    inhumanPace,
};

/// Whether a game is played as a person plays it, in real time: the frame ticks come without a
/// stall and at a rate near the frame period, every spawn timer fires when the rules set it to,
/// neither early nor held up, hits come no sooner than a person can react and presses no closer
/// together than a person can press. The game's
/// watchdog and the server's check of a record use this one rule, fed the same times: the
/// game's clock while it runs, the record's times when it is re-played.
///
/// All times are the game clock's milliseconds. How far the spawn timers had counted down when
/// the game started is not known, so at first each is known to be due only somewhere within its
/// interval; its firings then pin it down.
class FairPlay {
public:
    /// A game starts at `atMs`; everything is judged afresh.
    void start(std::int64_t atMs);

    void intervalSet(SpawnTimer timer, int milliseconds, std::int64_t atMs);
    /// The game held the thread from `fromMs` to `untilMs`: no tick meanwhile, and timers due
    /// then fire once it lets go.
    void blocked(std::int64_t fromMs, std::int64_t untilMs);
    void ticked(std::int64_t atMs);
    void fired(SpawnTimer timer, std::int64_t atMs);
    /// A ball visible since `visibleMs` (nothing: not yet visible) was hit by a press at
    /// `pressedMs`.
    void hit(std::optional<std::int64_t> visibleMs, std::int64_t pressedMs);
    /// A press during play at `atMs`, whatever it falls on.
    void pressed(std::int64_t atMs);
    /// The hit just told was a second score of its press or of its ball: one shot over two
    /// balls side by side, or two shots on one ball in one frame.
    void scoredAgain();
    /// What the clock alone tells at `nowMs`: a tick or a timer waited for too long.
    void check(std::int64_t nowMs);

    /// The first way in which the game was not played fairly, if it was not.
    std::optional<Unfairness> breach() const { return kind; }
    /// What broke the rule, for a log; empty while nothing has.
    const std::string& detail() const { return reason; }

private:
    struct Countdown {
        int intervalMs = 0;
        bool intervalKnown = false;
        /// When it is due next, at the earliest and at the latest.
        std::int64_t earliestMs = 0;
        std::int64_t latestMs = 0;
        std::optional<std::int64_t> lastFiredMs;
    };

    Countdown& of(SpawnTimer timer) { return timers[static_cast<std::size_t>(timer)]; }
    /// A timer due while the game held the thread fires as soon as it lets go.
    bool heldUpByBlock(const Countdown& countdown, std::int64_t atMs) const;
    /// How long the game may have stood still between `fromMs` and `untilMs`.
    std::int64_t allowedStillMs(std::int64_t fromMs, std::int64_t untilMs) const;
    std::string spawnerLate(std::size_t timer, const char* what, std::int64_t atMs) const;
    void breakWith(Unfairness what, std::string why);
    /// Breaks the rule if no tick has come for too long by `nowMs`.
    void checkStill(std::int64_t nowMs);
    /// Breaks the rule if a timer should have fired by `nowMs` and has not.
    void checkTimers(std::int64_t nowMs);
    /// Judges every whole rate window that ends by `atMs`.
    void judgeRate(std::int64_t atMs);

    std::int64_t startMs = 0;
    std::int64_t lastTickMs = 0;
    std::int64_t blockFromMs = -1;
    std::int64_t blockUntilMs = -1;
    /// The rate window being counted: its start and its ticks so far.
    std::int64_t windowStartMs = 0;
    std::int64_t windowTicks = 0;
    int hits = 0;
    int anticipatedHits = 0;
    std::optional<std::int64_t> lastPressMs;
    /// Whether a frame tick came since the last press.
    bool tickedSincePress = false;
    int crowdedPresses = 0;
    int secondScores = 0;
    std::array<Countdown, 3> timers{};
    std::optional<Unfairness> kind;
    std::string reason;
};

} // namespace vintor
