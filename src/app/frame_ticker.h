#pragma once

#include "frame_clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace vintor {

/// The frame ticker: runs the tick body at most every 10 ms and measures the frame rate.
/// Between ticks the thread sleeps in the event loop; it does not tick while a modal dialog
/// (such as the error box) is open, while the window timers keep firing.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    explicit FrameTicker(std::function<void()> tickBody);

    void start();
    int frameRate() const { return clock.frameRate(); }

private:
    void onTimeout();
    /// Wakes up again after `delay`, rounded down to the timer's whole milliseconds.
    void wakeIn(FrameTime delay);

    std::function<void()> body;
    QElapsedTimer sinceStart;
    FrameClock clock;
    QTimer wakeUp;
};

} // namespace vintor
