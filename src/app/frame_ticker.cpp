#include "frame_ticker.h"

#include <QApplication>
#include <algorithm>
#include <thread>
#include <utility>

namespace vintor {

namespace {

/// The wake-up timer counts whole milliseconds, and the event loop may add up to one more.
constexpr std::chrono::milliseconds timerGranularity{1};
/// Closer than this to a tick, the rest is slept off rather than left to another timer.
constexpr std::chrono::milliseconds sleepOffBelow = 2 * timerGranularity;

QElapsedTimer startedTimer() {
    QElapsedTimer timer;
    timer.start();
    return timer;
}

} // namespace

FrameTicker::FrameTicker(std::function<void()> tickBody)
    : body(std::move(tickBody)), sinceStart(startedTimer()), clock([this] {
          return std::chrono::duration_cast<FrameTime>(
              std::chrono::nanoseconds(sinceStart.nsecsElapsed()));
      }) {
    wakeUp.setSingleShot(true);
    // A coarse timer may fire several milliseconds late, which would cost frames.
    wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp, &QTimer::timeout, this, &FrameTicker::onTimeout);
}

void FrameTicker::start() {
    wakeIn(clock.untilNextTick());
}

void FrameTicker::onTimeout() {
    if (QApplication::activeModalWidget() != nullptr) {
        wakeIn(FrameClock::tickSpacing);
        return;
    }
    const FrameTime early = clock.untilNextTick();
    if (early >= sleepOffBelow) {
        wakeIn(early);
        return;
    }
    // The timer woke us a little before the tick is due, as asked. Sleeping off that fraction
    // keeps ticks 10 ms apart; a timer could only land on the next whole millisecond or later.
    std::this_thread::sleep_for(early);
    if (clock.tryTick())
        body();
    wakeIn(clock.untilNextTick());
}

void FrameTicker::wakeIn(FrameTime delay) {
    // A millisecond early at worst costs a short sleep; late would cost frame rate.
    const auto early =
        std::chrono::duration_cast<std::chrono::milliseconds>(delay) - timerGranularity;
    wakeUp.start(std::max(early, std::chrono::milliseconds::zero()));
}

} // namespace vintor
