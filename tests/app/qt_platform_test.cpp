#include "app/qt_platform.h"
#include "media/image_list.h"
#include "media/wave_list.h"

#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace vintor {
namespace {

/// The platform over real timers, with one spawner already counting down.
class QtPlatformTimers : public testing::Test {
protected:
    static constexpr int startMs = 1000;
    /// Long enough that a restarted countdown cannot be mistaken for a kept one.
    static constexpr int waitMs = 200;

    QtPlatformTimers() {
        for (QTimer* timer : {&tmr1, &tmr2, &tmr3})
            timer->setInterval(startMs);
        tmr1.start();
        QThread::msleep(waitMs);
    }

    WaveList waves;
    ImageList images;
    QWidget playfield;
    QTimer tmr1;
    QTimer tmr2;
    QTimer tmr3;
    QtPlatform platform{waves, images, playfield, {&tmr1, &tmr2, &tmr3}};
};

// Catches QTimer's own rule (every setInterval restarts) leaking into the game: a spawner told
// its own interval again must keep its countdown.
TEST_F(QtPlatformTimers, theSameIntervalKeepsTheCountdown) {
    // Compared with the countdown just before, since a coarse timer may stretch its first
    // interval by a few per cent.
    const int remainingBefore = tmr1.remainingTime();
    platform.setTimerInterval(SpawnTimer::tmr1, startMs);
    EXPECT_TRUE(tmr1.isActive());
    EXPECT_LE(tmr1.remainingTime(), remainingBefore);
}

// Catches a new interval that only applies after the old countdown ran out.
TEST_F(QtPlatformTimers, aNewIntervalRestartsTheCountdown) {
    platform.setTimerInterval(SpawnTimer::tmr1, 2 * startMs);
    EXPECT_TRUE(tmr1.isActive());
    EXPECT_GT(tmr1.remainingTime(), startMs);
}

// Catches a stopped spawner left stopped when the game sets its interval.
TEST_F(QtPlatformTimers, settingAnIntervalKeepsTheTimerRunning) {
    platform.setTimerInterval(SpawnTimer::tmr3, startMs);
    EXPECT_TRUE(tmr3.isActive());
    EXPECT_EQ(tmr3.interval(), startMs);
}

// Catches draws outside 0..n-1, or a generator stuck on one value.
TEST(QtPlatformRandom, drawsCoverExactlyTheRangeBelowN) {
    WaveList waves;
    ImageList images;
    QWidget playfield;
    QTimer timer;
    QtPlatform platform(waves, images, playfield, {&timer, &timer, &timer});
    platform.seedFromClock();
    std::array<int, 5> seen{};
    for (int draw = 0; draw < 1000; ++draw) {
        const int value = platform.randomBelow(static_cast<int>(seen.size()));
        ASSERT_GE(value, 0);
        ASSERT_LT(value, static_cast<int>(seen.size()));
        ++seen[static_cast<std::size_t>(value)];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
}

} // namespace
} // namespace vintor
