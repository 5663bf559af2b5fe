#pragma once

#include "frame_clock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vintor {

class TickAlarm;
class SharedWakeUps;
class RestingTimers;

/// A window timer that may stop while the screen stands still, and whether a firing of it now
/// could change anything.
struct WindowTimer {
    QTimer* timer;
    std::function<bool()> acts;
};

/// The frame ticker: runs the tick body at most every 10 ms and measures the frame rate.
/// Between ticks the thread sleeps in the event loop and wakes once a tick, when the tick is
/// due; the event loop's timers ring at those wake-ups too, where they can, a little late.
/// When nothing can change the screen, the ticks stop, and with them the window timers whose
/// firings would change nothing, until input, a shown, exposed or resized window, a window timer
/// or the window itself wakes them.
/// It does not tick while a modal dialog (such as the error box) is open, while the window
/// timers keep firing.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    /// `still`, asked after each tick, says whether nothing can change the screen until something
    /// wakes the ticker; never, when not given. `timeSource` spaces the ticks and the timers'
    /// beats; the steady clock when not given.
    explicit FrameTicker(std::function<void()> tickBody, std::function<bool()> still = {},
                         std::vector<WindowTimer> timers = {}, FrameTimeSource timeSource = {});
    ~FrameTicker() override;

    void start();
    /// Something may have changed what the screen shows: the ticks run again, the first at once
    /// unless the last one was less than a spacing ago.
    void wake();
    /// Whether the ticks have stopped until something wakes them.
    bool sleeping() const { return asleep; }
    int frameRate() const { return clock.frameRate(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAlarm();
    void sleep();

    std::function<void()> body;
    std::function<bool()> still;
    FrameTimeSource now;
    FrameClock clock;
    std::unique_ptr<TickAlarm> alarm;
    std::unique_ptr<SharedWakeUps> sharedWakeUps;
    std::unique_ptr<RestingTimers> restingTimers;
    bool asleep = false;
};

} // namespace vintor
