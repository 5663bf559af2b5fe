#pragma once

#include "platform.h"

#include <array>
#include <cstdint>

namespace vintor {

/// The window's rule for a spawn timer told an interval: a new one restarts the countdown from
/// that moment; the one it already has keeps the countdown going.
constexpr bool restartsCountdown(int intervalMs, int newIntervalMs) {
    return intervalMs != newIntervalMs;
}

/// The order in which spawn timers due in the same millisecond fire, first to last.
using TieOrder = std::array<SpawnTimer, 3>;

/// The window's spawn timers counted down in virtual time, by the window's rules: an interval
/// set as restartsCountdown says; a firing sets the next due time one interval after the time it
/// was due, and only a timer held up past that too counts on from when it came, so that it never
/// fires twice in a row to catch up. Every timer starts counting down its starting interval at time
/// 0, when the program starts.
class SpawnCountdowns {
public:
    /// A timer that fired, and when.
    struct Firing {
        SpawnTimer timer;
        std::int64_t atMs;
    };

    explicit SpawnCountdowns(const TieOrder& tieOrder);

    void setInterval(SpawnTimer timer, int milliseconds, std::int64_t nowMs);

    /// When the timer that fires next is due.
    std::int64_t nextDueMs() const;

    /// Fires the timer due next: when it is due, or at `nowMs` if the clock is already past
    /// that, and `lateMs` after that.
    Firing fireNext(std::int64_t nowMs, std::int64_t lateMs = 0);

private:
    struct Countdown {
        int intervalMs = 0;
        std::int64_t dueMs = 0;
    };

    Countdown& of(SpawnTimer timer) { return countdowns[static_cast<std::size_t>(timer)]; }
    const Countdown& of(SpawnTimer timer) const {
        return countdowns[static_cast<std::size_t>(timer)];
    }
    /// The timer due first; of those due together, the first in the tie order.
    SpawnTimer next() const;

    TieOrder tieOrder;
    /// By SpawnTimer.
    std::array<Countdown, 3> countdowns;
};

} // namespace vintor
