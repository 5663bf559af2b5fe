#include "frame_ticker.h"

#include <QApplication>
#include <utility>

namespace vintor {

namespace {

QElapsedTimer startedTimer() {
    QElapsedTimer timer;
    timer.start();
    return timer;
}

} // namespace

FrameTicker::FrameTicker(std::function<void()> tickBody)
    : body(std::move(tickBody)), sinceStart(startedTimer()),
      clock([this] { return sinceStart.elapsed(); }) {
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
        wakeIn(FrameClock::tickSpacingMs);
        return;
    }
    // A timer may fire a little early; then we sleep the rest rather than tick early.
    if (clock.tryTick())
        body();
    wakeIn(clock.untilNextTick());
}

void FrameTicker::wakeIn(std::int64_t milliseconds) {
    wakeUp.start(static_cast<int>(milliseconds));
}

} // namespace vintor
