#include "frame_clock.h"

#include <algorithm>
#include <utility>

namespace vintor {

namespace {
constexpr std::int64_t msPerSecond = 1000;
} // namespace

FrameClock::FrameClock(MillisecondClock clock)
    : now(std::move(clock)), lastTick(now()), windowStart(lastTick) {}

std::int64_t FrameClock::untilNextTick() const {
    return std::max<std::int64_t>(0, lastTick + tickSpacingMs - now());
}

bool FrameClock::tryTick() {
    const std::int64_t time = now();
    if (time - lastTick < tickSpacingMs)
        return false;
    lastTick = time;
    ++windowTicks;
    const std::int64_t elapsed = time - windowStart;
    if (elapsed >= measuringWindowMs) {
        rate = ticksPerSecond(windowTicks, elapsed);
        windowTicks = 0;
        windowStart = time;
    }
    return true;
}

int ticksPerSecond(std::int64_t ticks, std::int64_t elapsedMs) {
    const std::int64_t scaled = ticks * msPerSecond;
    std::int64_t quotient = scaled / elapsedMs;
    const std::int64_t twiceRemainder = 2 * (scaled % elapsedMs);
    if (twiceRemainder > elapsedMs || (twiceRemainder == elapsedMs && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

} // namespace vintor
