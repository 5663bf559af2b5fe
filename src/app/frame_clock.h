#pragma once

#include "game/replay_format.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace vintor {

/// Time since any fixed moment; only differences are used.
using FrameTime = std::chrono::microseconds;
using FrameTimeSource = std::function<FrameTime()>;

/// When the frame tick may run, and how many ticks a second it has been running at.
/// Holds no Qt: the window drives it, tests hand it a clock of their own.
class FrameClock {
public:
    /// Ticks are at least the rules' frame period apart, which caps the game at 100 ticks a
    /// second; the recorder and the verifier count ticks by the same period.
    static constexpr std::chrono::milliseconds tickSpacing{framePeriodMs};
    /// The frame rate is counted over windows at least this long.
    static constexpr std::chrono::milliseconds measuringWindow{1000};

    explicit FrameClock(FrameTimeSource clock);

    /// How long until the next tick is due; zero when it is due now.
    FrameTime untilNextTick() const;

    /// Counts a tick if one is due and returns whether it did.
    bool tryTick();

    /// Ticks a second over the last closed measuring window; 0 until the first one closes.
    int frameRate() const { return rate; }

private:
    FrameTimeSource now;
    FrameTime lastTick;
    FrameTime windowStart;
    std::int64_t windowTicks = 0;
    int rate = 0;
};

/// ticks * 1000 / elapsed milliseconds, rounded to the nearest whole number, halves to the
/// even one.
int ticksPerSecond(std::int64_t ticks, std::int64_t elapsedMs);

} // namespace vintor
