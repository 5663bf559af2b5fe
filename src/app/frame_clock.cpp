#include "frame_clock.h"

#include <algorithm>
#include <utility>

namespace vintor {

namespace {

constexpr std::int64_t msPerSecond = 1000;

/// How far a running timer's countdown may seem off its beat and still be on it: the timer
/// reads its remaining time in whole milliseconds, cut short.
constexpr FrameTime beatReadingError = 2 * TimerBeat::onTheBeat;

/// The first moment not before `time` of the beat through `beat` every `interval`.
FrameTime nextBeat(FrameTime beat, FrameTime interval, FrameTime time) {
    if (beat >= time || interval <= FrameTime::zero()) {
        return beat;
    }
    const auto passed = (time - beat + interval - FrameTime(1)) / interval;
    return beat + passed * interval;
}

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
    if (resting) {
        // The window goes on from where the ticks stopped: the pause adds neither time nor a
        // tick.
        windowStart += time - lastTick;
        resting = false;
    } else {
        ++windowTicks;
    }
    lastTick = time;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(time - windowStart);
    if (elapsed >= measuringWindow) {
        rate = ticksPerSecond(windowTicks, elapsed.count());
        windowTicks = 0;
        windowStart = time;
    }
    return true;
}

void TimerBeat::rest(FrameTime now, FrameTime remaining, FrameTime interval) {
    const FrameTime counted = now + remaining;
    // The beat noted before holds unless the timer has a new interval, or its countdown shows
    // that a new interval restarted it meanwhile.
    const FrameTime kept = nextBeat(dueAt, beatInterval, now);
    const bool keeps = interval == beatInterval &&
                       (offBeat || std::chrono::abs(kept - counted) <= beatReadingError);
    dueAt = keeps ? kept : counted;
    beatInterval = interval;
    offBeat = false;
}

void TimerBeat::resume(FrameTime now) {
    dueAt = nextBeat(dueAt, beatInterval, now);
    // Its own countdown from now ends on the beat only when the beat is a whole interval away.
    offBeat = dueAt < now + beatInterval;
}

void TimerBeat::firedByAlarm(FrameTime now) {
    offBeat = now - dueAt >= onTheBeat;
    dueAt += beatInterval;
}

void TimerBeat::firedByItself() {
    if (offBeat) {
        dueAt += beatInterval;
    }
}

std::optional<FrameTime> TimerBeat::alarmAt() const {
    if (!offBeat) {
        return std::nullopt;
    }
    return dueAt;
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
