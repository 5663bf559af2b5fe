/*
 * Counts the spawn timers down in virtual time, keeping an interval and an absolute due time for
 * each. Asking for the next due time and firing choose the timer in the same way, so they agree as
 * long as no interval is set in between.
 */
#include "spawn_countdowns.h"

#include "game_constants.h"

#include <algorithm>

namespace vintor {

SpawnCountdowns::SpawnCountdowns(const TieOrder& tieOrder)
    : tieOrder(tieOrder), countdowns{Countdown{mainSpawnerStartMs, mainSpawnerStartMs},
                                     Countdown{extraSpawnerStartMs, extraSpawnerStartMs},
                                     Countdown{lateSpawnerStartMs, lateSpawnerStartMs}} {}

void SpawnCountdowns::setInterval(SpawnTimer timer, int milliseconds, std::int64_t nowMs) {
    Countdown& countdown = of(timer);
    if (restartsCountdown(countdown.intervalMs, milliseconds)) {
        countdown = {milliseconds, nowMs + milliseconds};
    }
}

std::int64_t SpawnCountdowns::nextDueMs() const {
    return of(next()).dueMs;
}

SpawnCountdowns::Firing SpawnCountdowns::fireNext(std::int64_t nowMs, std::int64_t lateMs) {
    const SpawnTimer timer = next();
    Countdown& countdown = of(timer);
    const std::int64_t firedMs = std::max(nowMs, countdown.dueMs) + lateMs;
    countdown.dueMs += countdown.intervalMs;
    // With an interval of 1000 and a due time of 5000, firing at 5300 leaves 6000 as the next due
    // time, while firing at 6200 moves it to 7200.
    if (countdown.dueMs < firedMs) {
        countdown.dueMs = firedMs + countdown.intervalMs;
    }
    return {timer, firedMs};
}

SpawnTimer SpawnCountdowns::next() const {
    // min_element keeps the first of equals, which is what the tie order asks for.
    return *std::min_element(tieOrder.begin(), tieOrder.end(), [this](SpawnTimer a, SpawnTimer b) {
        return of(a).dueMs < of(b).dueMs;
    });
}

} // namespace vintor
