#include "frame_ticker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <cerrno>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>
#endif

#ifdef VINTOR_SHARED_WAKE_UPS
#include <QAbstractEventDispatcher>
#include <QThread>
#include <glib.h>
#include <sys/prctl.h>
#endif

namespace vintor {

#ifdef Q_OS_LINUX

/// Wakes the event loop once, when a delay has passed, to the microsecond: the event loop's own
/// timers count whole milliseconds, which would make a tick either late or woken twice.
/// Whoever hears it ring must set it again, which also silences it: the alarm is never read,
/// which saves a system call a tick.
class TickAlarm {
public:
    explicit TickAlarm(std::function<void()> rang)
        : alarm(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          ringing(checked(alarm), QSocketNotifier::Read) {
        QObject::connect(&ringing, &QSocketNotifier::activated, std::move(rang));
    }
    ~TickAlarm() { close(alarm); }
    TickAlarm(const TickAlarm&) = delete;
    TickAlarm& operator=(const TickAlarm&) = delete;

    void ringIn(FrameTime delay) {
        // A zero time would disarm the alarm instead of ringing at once.
        const auto wait = std::max(std::chrono::nanoseconds(delay), std::chrono::nanoseconds(1));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        itimerspec when{};
        when.it_value.tv_sec = seconds.count();
        when.it_value.tv_nsec = (wait - seconds).count();
        // Setting the time clears the rings counted so far.
        timerfd_settime(alarm, 0, &when, nullptr);
    }

    /// Neither rings nor stays rung.
    void silence() {
        const itimerspec never{};
        timerfd_settime(alarm, 0, &never, nullptr);
    }

private:
    static int checked(int descriptor) {
        if (descriptor < 0) {
            throw std::system_error(errno, std::generic_category(), "frame tick alarm");
        }
        return descriptor;
    }

    int alarm;
    QSocketNotifier ringing;
};

#else

/// Wakes the event loop once, when a delay has passed, rounded up to the whole millisecond
/// that the event loop's timers count.
class TickAlarm {
public:
    explicit TickAlarm(std::function<void()> rang) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, std::move(rang));
    }

    void ringIn(FrameTime delay) {
        timer.start(std::chrono::ceil<std::chrono::milliseconds>(delay));
    }

    void silence() { timer.stop(); }

private:
    QTimer timer;
};

#endif

#ifdef VINTOR_SHARED_WAKE_UPS

namespace {

/// How much later than asked the kernel may end the window thread's wait for events. The event
/// loop's own timers (the spawners, the watchdog, the sound's silence check) then ring with the
/// next tick, whose alarm is exact, instead of waking the thread on their own; waking costs far
/// more than the work either does. A tick comes within one spacing and a little, so a timer
/// is never held up longer than that, and never rings early.
constexpr std::chrono::milliseconds waitingSlack = 2 * FrameClock::tickSpacing;

/// glib's wait for events, with the slack above for the wait alone: the thread's other sleeps
/// (a blocked thread) and the threads it starts (the sound mixer) keep exact timers. A longer
/// wait ends with a tick anyway, and setting the slack costs two system calls.
gint waitWithSlack(GPollFD* descriptors, guint count, gint timeoutMs) {
    if (timeoutMs <= 0 || timeoutMs > waitingSlack.count()) {
        return g_poll(descriptors, count, timeoutMs);
    }
    prctl(PR_SET_TIMERSLACK,
          static_cast<unsigned long>(std::chrono::nanoseconds(waitingSlack).count()));
    const gint ready = g_poll(descriptors, count, timeoutMs);
    const int waitError = errno;
    // Zero is the thread's default slack.
    prctl(PR_SET_TIMERSLACK, 0UL);
    errno = waitError;
    return ready;
}

} // namespace

/// Lets the window thread's timers share the ticks' wake-ups while the ticker lives, where its
/// event loop is glib's (Qt's usual one on Linux, on glib's default context in the main thread).
class SharedWakeUps {
public:
    SharedWakeUps() {
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const QCoreApplication* application = QCoreApplication::instance();
        if (dispatcher && dispatcher->inherits("QEventDispatcherGlib") && application &&
            QThread::currentThread() == application->thread()) {
            context = g_main_context_default();
            ownWait = g_main_context_get_poll_func(context);
            g_main_context_set_poll_func(context, waitWithSlack);
        }
    }
    ~SharedWakeUps() {
        if (context) {
            g_main_context_set_poll_func(context, ownWait);
        }
    }
    SharedWakeUps(const SharedWakeUps&) = delete;
    SharedWakeUps& operator=(const SharedWakeUps&) = delete;

private:
    GMainContext* context = nullptr;
    GPollFunc ownWait = nullptr;
};

#else

/// Without glib's event loop every timer wakes the thread on its own.
class SharedWakeUps {};

#endif

namespace {

/// The steady clock, counting from now.
FrameTimeSource steadyClock() {
    QElapsedTimer sinceStart;
    sinceStart.start();
    return [sinceStart] {
        return std::chrono::duration_cast<FrameTime>(
            std::chrono::nanoseconds(sinceStart.nsecsElapsed()));
    };
}

/// What can change the screen from outside the game: the pointer, the keys (shortcuts among
/// them), and the window shown, exposed, resized or made full screen.
constexpr std::array wakingEvents{
    QEvent::MouseButtonPress,
    QEvent::MouseButtonDblClick,
    QEvent::MouseMove,
    QEvent::KeyPress,
    QEvent::ShortcutOverride,
    QEvent::Show,
    QEvent::Expose,
    QEvent::Resize,
    QEvent::WindowStateChange,
};

} // namespace

/// The window timers, stopped while their firings would change nothing, and started again on
/// the beats they kept.
class RestingTimers {
public:
    RestingTimers(std::vector<WindowTimer> timers, FrameTimeSource timeSource)
        : now(std::move(timeSource)), alarm([this] { fireOnTheBeat(); }) {
        for (WindowTimer& timer : timers) {
            resting.push_back({std::move(timer)});
        }
        for (Resting& each : resting) {
            QObject::connect(each.window.timer, &QTimer::timeout, &context, [this, &each] {
                if (!firing) {
                    each.beat.firedByItself();
                    setAlarm();
                }
            });
        }
    }
    RestingTimers(const RestingTimers&) = delete;
    RestingTimers& operator=(const RestingTimers&) = delete;

    /// Stops each running timer whose firing now would change nothing.
    void rest() {
        const FrameTime time = now();
        for (Resting& each : resting) {
            QTimer& timer = *each.window.timer;
            // One due at every turn of the event loop has no beat to keep.
            if (!timer.isActive() || timer.interval() <= 0 || each.window.acts()) {
                continue;
            }
            each.beat.rest(time, std::chrono::milliseconds(timer.remainingTime()),
                           std::chrono::milliseconds(timer.interval()));
            each.stopped = true;
            timer.stop();
        }
        setAlarm();
    }

    /// Starts every stopped timer again, to fire next when it would have.
    void resume() {
        const FrameTime time = now();
        for (Resting& each : resting) {
            // One started meanwhile by the window's own rules keeps that start.
            if (each.stopped && !each.window.timer->isActive()) {
                each.beat.resume(time);
                each.window.timer->start();
            }
            each.stopped = false;
        }
        setAlarm();
    }

private:
    struct Resting {
        WindowTimer window;
        TimerBeat beat;
        bool stopped = false;
    };

    /// The alarm rang: each timer whose beat has come fires, started afresh.
    void fireOnTheBeat() {
        const FrameTime time = now();
        for (Resting& each : resting) {
            const std::optional<FrameTime> due = each.beat.alarmAt();
            if (!due || *due > time) {
                continue;
            }
            QTimer& timer = *each.window.timer;
            if (std::chrono::milliseconds(timer.interval()) != each.beat.interval()) {
                each.beat.restarted();
                continue;
            }
            timer.start();
            each.beat.firedByAlarm(time);
            firing = true;
            // The timer's own signal, so that whatever it drives runs as at any firing.
            QMetaObject::invokeMethod(&timer, "timeout");
            firing = false;
        }
        setAlarm();
    }

    void setAlarm() {
        std::optional<FrameTime> next;
        for (const Resting& each : resting) {
            const std::optional<FrameTime> due = each.beat.alarmAt();
            if (due && (!next || *due < *next)) {
                next = due;
            }
        }
        if (next) {
            alarm.ringIn(*next - now());
        } else {
            alarm.silence();
        }
    }

    FrameTimeSource now;
    std::vector<Resting> resting;
    TickAlarm alarm;
    /// Ends the connections to the timers with this.
    QObject context;
    /// The alarm is firing a timer, which is no firing by its own countdown.
    bool firing = false;
};

FrameTicker::FrameTicker(std::function<void()> tickBody, std::function<bool()> still,
                         std::vector<WindowTimer> timers, FrameTimeSource timeSource)
    : body(std::move(tickBody)), still(std::move(still)),
      now(timeSource ? std::move(timeSource) : steadyClock()), clock(now),
      alarm(std::make_unique<TickAlarm>([this] { onAlarm(); })),
      sharedWakeUps(std::make_unique<SharedWakeUps>()) {
    // A window timer that acts wakes the ticks to show what it did.
    for (const WindowTimer& timer : timers) {
        connect(timer.timer, &QTimer::timeout, this, &FrameTicker::wake);
    }
    restingTimers = std::make_unique<RestingTimers>(std::move(timers), now);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

FrameTicker::~FrameTicker() = default;

void FrameTicker::start() {
    alarm->ringIn(clock.untilNextTick());
}

void FrameTicker::wake() {
    if (!asleep) {
        return;
    }
    asleep = false;
    restingTimers->resume();
    alarm->ringIn(clock.untilNextTick());
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    // Before the event is handled: a press that starts a game finds the timers running.
    if (std::ranges::find(wakingEvents, event->type()) != wakingEvents.end()) {
        wake();
    }
    return QObject::eventFilter(watched, event);
}

void FrameTicker::onAlarm() {
    if (QApplication::activeModalWidget() != nullptr) {
        alarm->ringIn(FrameClock::tickSpacing);
        return;
    }
    if (clock.tryTick()) {
        body();
        if (still && still()) {
            sleep();
            return;
        }
    }
    alarm->ringIn(clock.untilNextTick());
}

void FrameTicker::sleep() {
    alarm->silence();
    clock.rest();
    restingTimers->rest();
    asleep = true;
}

} // namespace vintor
