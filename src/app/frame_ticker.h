#pragma once

#include "frame_clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

namespace vintor {

class TickAlarm;
class SharedWakeUps;

/// The frame ticker: runs the tick body at most every 10 ms and measures the frame rate.
/// Between ticks the thread sleeps in the event loop and wakes once a tick, when the tick is
/// due; the event loop's timers ring at those wake-ups too, where they can, a little late.
/// It does not tick while a modal dialog (such as the error box) is open, while the window
/// timers keep firing.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    explicit FrameTicker(std::function<void()> tickBody);
    ~FrameTicker() override;

    void start();
    int frameRate() const { return clock.frameRate(); }

private:
    void onAlarm();

    std::function<void()> body;
    QElapsedTimer sinceStart;
    FrameClock clock;
    std::unique_ptr<TickAlarm> alarm;
    std::unique_ptr<SharedWakeUps> sharedWakeUps;
};

} // namespace vintor
