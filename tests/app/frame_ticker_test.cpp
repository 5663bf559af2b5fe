#include "app/frame_ticker.h"
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

/// Runs the event loop until `done` holds, for at most `limitMs`.
template <class Condition> bool processEventsUntil(Condition done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

/// Ticks that a few dozen would take at full rate.
constexpr int generousMs = 5000;

// Catches a tick that runs under an open error box (the playfield must stand still then) or one
// that does not come back once the box is closed.
TEST(FrameTicker, StandsStillWhileAModalDialogIsOpenAndResumesAfterwards) {
    int ticks = 0;
    FrameTicker ticker([&] { ++ticks; });
    ticker.start();
    ASSERT_TRUE(processEventsUntil([&] { return ticks > 0; }, generousMs));

    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    const int ticksBeforeTheBox = ticks;
    // Long enough for ten ticks at full rate.
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(ticks, ticksBeforeTheBox);

    box.close();
    EXPECT_TRUE(processEventsUntil([&] { return ticks > ticksBeforeTheBox; }, generousMs));
}

// Catches the event loop's timers waking the window thread on their own between ticks, where
// they could ring at a tick's wake-up: at rest each wake-up costs more than the work it wakes for.
TEST(FrameTicker, TheEventLoopsTimersRingAtTheTicksWakeUps) {
#ifndef VINTOR_SHARED_WAKE_UPS
    GTEST_SKIP() << "built without glib's event loop";
#else
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher->inherits("QEventDispatcherGlib")) {
        GTEST_SKIP() << "Qt runs without glib's event loop";
    }
    constexpr int ticksToWatch = 60;
    QEventLoop loop;
    int ticks = 0;
    FrameTicker ticker([&] {
        if (++ticks == ticksToWatch) {
            loop.quit();
        }
    });
    // About three rings for every two ticks: alone, it would wake the thread between most ticks.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(std::chrono::milliseconds(7));
    int rings = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++rings; });
    // Each wait for events ends in one wake-up.
    int wakeUps = 0;
    const QObject counting;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &counting,
                     [&] { ++wakeUps; });
    QTimer::singleShot(generousMs, &loop, &QEventLoop::quit);
    ticker.start();
    timer.start();
    loop.exec();

    ASSERT_EQ(ticks, ticksToWatch);
    EXPECT_GE(rings, ticks / 2) << "the timer still rings";
    // Each on its own would take a wake-up for every tick and nearly every ring.
    EXPECT_LE(wakeUps, ticks + rings / 4) << rings << " rings";
#endif
}

// Catches a frame rate that counts the frames shown instead of the ticks: a screen that is not
// still ticks about a hundred times a second even when no frame changes.
TEST(FrameTicker, TheRateCountsTicksWhereNoFrameChanges) {
    FrameTicker ticker([] {});
    ticker.start();
    ASSERT_TRUE(processEventsUntil([&] { return ticker.frameRate() > 0; }, generousMs));
    // Far above the one frame a second that counting shown frames would give.
    EXPECT_GT(ticker.frameRate(), 10);
}

/// A ticker on a clock the test moves by hand, with a screen the test calls still or not.
class StillScreen : public testing::Test {
protected:
    StillScreen() {
        // The first tick is due at once.
        time = FrameClock::tickSpacing;
        ticker.start();
    }

    FrameTime time{0};
    bool still = true;
    std::vector<FrameTime> ticks;
    FrameTicker ticker{
        [this] { ticks.push_back(time); }, [this] { return still; }, {}, [this] { return time; }};
};

/// Ticks that would come over this long at full rate show that the ticker did not sleep.
constexpr int tenTicksMs = 100;

// Catches a still screen that goes on ticking, each tick a wake-up of the window for nothing.
TEST_F(StillScreen, SchedulesNoTickAfterTheFirst) {
    ASSERT_TRUE(processEventsUntil([&] { return !ticks.empty(); }, generousMs));
    EXPECT_TRUE(ticker.sleeping());
    // Any tick asked for would now be due at once.
    time = std::chrono::seconds(10);
    processEventsUntil([] { return false; }, tenTicksMs);
    EXPECT_EQ(ticks.size(), 1u);
}

// Catches a press that finds the ticks asleep, or wakes them late: the first tick after a wake
// comes at once, and the ticks go on from it a spacing apart.
TEST_F(StillScreen, APressWakesTheTicksAndTheFirstComesAtOnce) {
    ASSERT_TRUE(processEventsUntil([&] { return ticker.sleeping(); }, generousMs));
    const FrameTime pressedAt = std::chrono::milliseconds(5003);
    time = pressedAt;
    still = false;
    QWidget pressed;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pressed, &press);
    EXPECT_FALSE(ticker.sleeping());
    ASSERT_TRUE(processEventsUntil([&] { return ticks.size() == 2; }, generousMs));
    EXPECT_EQ(ticks.back(), pressedAt);
    processEventsUntil([] { return false; }, tenTicksMs);
    EXPECT_EQ(ticks.size(), 2u) << "a tick sooner than a spacing after the last";
    time += FrameClock::tickSpacing;
    ASSERT_TRUE(processEventsUntil([&] { return ticks.size() == 3; }, generousMs));
    EXPECT_EQ(ticks.back(), pressedAt + FrameClock::tickSpacing);
}

// Catches a window timer that goes on waking a still screen although its firing would change
// nothing, one that stops although it acts, and a stopped one that a wake leaves stopped.
TEST(FrameTicker, AStillScreenStopsTheTimersThatWouldNotActUntilItWakes) {
    QTimer idle;
    QTimer acting;
    for (QTimer* timer : {&idle, &acting}) {
        timer->start(std::chrono::seconds(1));
    }
    FrameTicker ticker([] {}, [] { return true; },
                       {{&idle, [] { return false; }}, {&acting, [] { return true; }}});
    ticker.start();
    ASSERT_TRUE(processEventsUntil([&] { return ticker.sleeping(); }, generousMs));
    EXPECT_FALSE(idle.isActive());
    EXPECT_TRUE(acting.isActive());

    ticker.wake();
    EXPECT_TRUE(idle.isActive());
    EXPECT_EQ(idle.interval(), 1000) << "the window's rules read the interval it runs at";
}

} // namespace
} // namespace vintor
