#pragma once

#include "game/replay_format.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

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

    /// The ticks stop until something wakes them: the wait up to the next tick counts neither
    /// in the frame rate nor against it, which is measured over the time the ticks run.
    void rest() { resting = true; }

    /// Ticks a second over the last closed measuring window; 0 until the first one closes.
    int frameRate() const { return rate; }

private:
    FrameTimeSource now;
    FrameTime lastTick;
    FrameTime windowStart;
    std::int64_t windowTicks = 0;
    int rate = 0;
    bool resting = false;
};

/// The beat of a window timer that stops while its firings would change nothing: started
/// again, it fires first when it would have, had it run all along, and then every interval, as
/// it would have. A game started meanwhile finds it as far counted down as it would have been.
/// The timer itself, started again, counts its interval from that moment; until a firing on
/// the beat comes on time and starts it afresh there, an alarm fires it on its beat.
class TimerBeat {
public:
    /// A firing less late than this is on its beat: the window's timers count whole
    /// milliseconds.
    static constexpr std::chrono::milliseconds onTheBeat{1};

    /// Stopped at `now`, with `remaining` of its `interval` left as the timer read it.
    void rest(FrameTime now, FrameTime remaining, FrameTime interval);
    /// Started again at `now`.
    void resume(FrameTime now);
    /// The alarm fired it at `now`, on its beat or held up past it, and started it afresh.
    void firedByAlarm(FrameTime now);
    /// It fired by its own countdown, held up past its beat too: that stands for the firing due.
    void firedByItself();
    /// A new interval restarted its countdown, and its beat with it.
    void restarted() { offBeat = false; }

    /// When the alarm must fire it next; none while its own countdown keeps its beat.
    std::optional<FrameTime> alarmAt() const;
    FrameTime interval() const { return beatInterval; }

private:
    /// A moment of its beat; while it is off its beat, the next one.
    FrameTime dueAt{};
    FrameTime beatInterval{};
    /// Started again between two moments of its beat, and not yet started afresh on one.
    bool offBeat = false;
};

/// ticks * 1000 / elapsed milliseconds, rounded to the nearest whole number, halves to the
/// even one.
int ticksPerSecond(std::int64_t ticks, std::int64_t elapsedMs);

} // namespace vintor
