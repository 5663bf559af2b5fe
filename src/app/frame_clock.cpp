#include "frame_clock.h"

#include <algorithm>
#include <utility>

namespace vintor {

namespace {
constexpr std::int64_t msPerSecond = 1000;
} // namespace

FrameClock::FrameClock(FrameTimeSource clock)
    : now(std::move(clock)), lastTick(now()), windowStart(lastTick) {}

FrameTime FrameClock::untilNextTick() const {
    return std::max(FrameTime::zero(), lastTick + tickSpacing - now());
}

bool FrameClock::tryTick() {
    const FrameTime time = now();
    if (time - lastTick < tickSpacing) {
        return false;
    }
    lastTick = time;
    ++windowTicks;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(time - windowStart);
    if (elapsed >= measuringWindow) {
        rate = ticksPerSecond(windowTicks, elapsed.count());
        windowTicks = 0;
        windowStart = time;
    }
    return true;
}

int ticksPerSecond(std::int64_t ticks, std::int64_t elapsedMs) {
    const std::int64_t scaled = ticks * msPerSecond;
    std::int64_t quotient = scaled / elapsedMs;
    const std::int64_t twiceRemainder = 2 * (scaled % elapsedMs);
    if (twiceRemainder > elapsedMs || (twiceRemainder == elapsedMs && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int>(quotient);
}

} // namespace vintor
