#include "replay_verifier.h"

#include "hot_box.h"
#include "replay_player.h"
#include "spawn_countdowns.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vintor {

namespace {

/// A timer's firing is read off the same clock as the ticks, and one frame period either way
/// is all the slack it gets.
constexpr std::int64_t spawnerToleranceMs = framePeriodMs;
/// A timer that fell due while the game held the thread fires once the wait is over, which on a
/// busy machine is a while after the wait asked for. Waits come only at the start of a game, so
/// this slack cannot make a game easier.
constexpr std::int64_t waitOverrunMs = 50;

constexpr std::array<const char*, 3> spawnerNames{"main spawner", "extra spawner", "late spawner"};

/// The spawn timers as the window runs them: an interval set as restartsCountdown says; each
/// firing sets the
/// next one interval after the time it was due, not after the time it came. How far the
/// countdowns had gone when the game started is not in the record, so at first each timer is
/// known to be due only somewhere within its interval; its firings then pin it down.
class SpawnerSchedule final : public SpawnTimerWatch {
public:
    void intervalSet(SpawnTimer timer, int milliseconds, std::int64_t atMs) override {
        Countdown& countdown = of(timer);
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
            countdown.latestMs = std::max(countdown.latestMs, dueMs);
        }
        countdown.intervalMs = milliseconds;
        countdown.intervalKnown = true;
    }

    void blocked(std::int64_t, std::int64_t untilMs) override { blockEndMs = untilMs; }

    /// The reason a firing at `timeMs` breaks the schedule, if it does.
    std::optional<std::string> fired(SpawnTimer timer, std::int64_t timeMs) {
        Countdown& countdown = of(timer);
        const bool heldUp = heldUpByBlock(countdown, timeMs);
        if (timeMs < countdown.earliestMs - spawnerToleranceMs ||
            (timeMs > countdown.latestMs + spawnerToleranceMs && !heldUp)) {
            return describe(timer, " fired ", timeMs);
        }
        // When it was really due, as far as this firing tells.
        const std::int64_t dueFromMs =
            heldUp ? countdown.earliestMs
                   : std::max(countdown.earliestMs, timeMs - spawnerToleranceMs);
        const std::int64_t dueUntilMs = std::min(countdown.latestMs, timeMs + spawnerToleranceMs);
        countdown.earliestMs = dueFromMs + countdown.intervalMs;
        countdown.latestMs = dueUntilMs + countdown.intervalMs;
        countdown.lastFiredMs = timeMs;
        return std::nullopt;
    }

    /// The reason a timer should have fired by `timeMs` and has not, if one has not.
    std::optional<std::string> overdue(std::int64_t timeMs) const {
        for (std::size_t index = 0; index < timers.size(); ++index) {
            const Countdown& countdown = timers[index];
            if (timeMs > countdown.latestMs + spawnerToleranceMs &&
                !heldUpByBlock(countdown, timeMs)) {
                return describe(static_cast<SpawnTimer>(index), " did not fire for ", timeMs);
            }
        }
        return std::nullopt;
    }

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
    bool heldUpByBlock(const Countdown& countdown, std::int64_t timeMs) const {
        return countdown.earliestMs <= blockEndMs && timeMs <= blockEndMs + waitOverrunMs;
    }

    std::string describe(SpawnTimer timer, const char* what, std::int64_t timeMs) const {
        const Countdown& countdown = timers[static_cast<std::size_t>(timer)];
        const std::int64_t sinceMs = timeMs - countdown.lastFiredMs.value_or(0);
        return std::string(spawnerNames[static_cast<std::size_t>(timer)]) + what +
               std::to_string(sinceMs) + " ms after " +
               (countdown.lastFiredMs ? "the last" : "the start") + ", interval " +
               std::to_string(countdown.intervalMs) + " ms";
    }

    /// Before the game starts each timer is somewhere within the interval it had. The main
    /// and extra spawners' intervals before it are unknown but never longer than their first;
    /// the late spawner's never changes.
    std::array<Countdown, 3> timers{
        Countdown{mainSpawnerStartMs, false, 0, mainSpawnerStartMs, std::nullopt},
        Countdown{extraSpawnerStartMs, false, 0, extraSpawnerStartMs, std::nullopt},
        Countdown{lateSpawnerStartMs, true, 0, lateSpawnerStartMs, std::nullopt},
    };
    std::int64_t blockEndMs = -1;
};

std::optional<SpawnTimer> spawnerOf(ReplayEventKind kind) {
    switch (kind) {
    case ReplayEventKind::mainSpawner:
        return SpawnTimer::main;
    case ReplayEventKind::extraSpawner:
        return SpawnTimer::extra;
    case ReplayEventKind::lateSpawner:
        return SpawnTimer::late;
    default:
        return std::nullopt;
    }
}

/// The loudspeaker answers the press that fell on it, nothing else.
bool pressOnSoundIcon(const ReplayEvent& press, const ReplayEvent& soundIcon) {
    return press.kind == ReplayEventKind::shot && press.timeMs == soundIcon.timeMs &&
           soundIconPress.contains(press.x, press.y);
}

std::string afterTheEnd(const ReplayEvent& event, std::int64_t lostMs) {
    const std::string lost = "the game was lost at " + std::to_string(lostMs) + " ms";
    if (event.kind == ReplayEventKind::shot) {
        return "shot at " + std::to_string(event.timeMs) + " ms, after " + lost;
    }
    return "the record goes on after " + lost;
}

ReplayVerdict refused(std::string reason) {
    return {false, std::move(reason)};
}

} // namespace

ReplayVerdict verifyReplay(std::span<const std::uint8_t> record, int sentScore, int sentLevel) {
    SpawnerSchedule schedule;
    ReplayPlayer player(record, nullptr, &schedule);
    ReplayEvent previous;
    std::int64_t lastPlayedMs = 0;
    while (const auto event = player.next()) {
        if (player.game().vars.gameMode != GameMode::playing) {
            return refused(afterTheEnd(*event, lastPlayedMs));
        }
        if (const auto timer = spawnerOf(event->kind)) {
            if (auto reason = schedule.fired(*timer, event->timeMs)) {
                return refused(std::move(*reason));
            }
        }
        if (auto reason = schedule.overdue(event->timeMs)) {
            return refused(std::move(*reason));
        }
        if (event->kind == ReplayEventKind::soundIcon && !pressOnSoundIcon(previous, *event)) {
            return refused("sound icon at " + std::to_string(event->timeMs) +
                           " ms without a press on it");
        }
        player.apply(*event);
        previous = *event;
        lastPlayedMs = event->timeMs;
    }
    if (!player.failure().empty()) {
        return refused(player.failure());
    }
    const GameVariables& vars = player.game().vars;
    if (vars.gameMode == GameMode::playing) {
        return refused("the record ends at " + std::to_string(player.durationMs()) +
                       " ms with the game still running");
    }
    if (vars.score != sentScore) {
        return refused("score " + std::to_string(sentScore) + " sent, " +
                       std::to_string(vars.score) + " re-played");
    }
    if (vars.level != sentLevel) {
        return refused("level " + std::to_string(sentLevel) + " sent, " +
                       std::to_string(vars.level) + " re-played");
    }
    return {true, {}};
}

} // namespace vintor
