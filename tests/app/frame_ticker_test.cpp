#include "app/frame_ticker.h"
#include "app/main_window.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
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
