#include "app/frame_ticker.h"
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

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

// Catches a frame rate that counts the frames shown instead of the ticks: on the still title
// screen only the first frame is shown, while the rules step about a hundred times a second.
TEST(FrameTicker, TheRateCountsTicksWhileTheScreenStandsStill) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(processEventsUntil([&] { return form.frameRate() > 0; }, generousMs));
    // Far above the one frame a second that counting shown frames would give.
    EXPECT_GT(form.frameRate(), 10);
}

} // namespace
} // namespace vintor
