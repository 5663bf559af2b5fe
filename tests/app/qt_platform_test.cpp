#include "app/qt_platform.h"
#include "media/wave_list.h"

#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>

namespace vintor {
namespace {

/// The platform over real timers, with one spawner already counting down.
class QtPlatformTimers : public testing::Test {
protected:
    static constexpr int startMs = 1000;
    /// Long enough that a restarted countdown cannot be mistaken for a kept one.
    static constexpr int waitMs = 200;

    QtPlatformTimers() {
        for (QTimer* timer : {&mainSpawner, &extraSpawner, &lateSpawner}) {
            timer->setInterval(startMs);
        }
        mainSpawner.start();
        QThread::msleep(waitMs);
    }

    WaveList waves;
    QWidget playfield;
    QTimer mainSpawner;
    QTimer extraSpawner;
    QTimer lateSpawner;
    QtPlatform platform{waves, playfield, {&mainSpawner, &extraSpawner, &lateSpawner}};
};

// Catches QTimer's own rule (every setInterval restarts) leaking into the game: a spawner told
// its own interval again must keep its countdown.
TEST_F(QtPlatformTimers, TheSameIntervalKeepsTheCountdown) {
    // Compared with the countdown just before, since a coarse timer may stretch its first
    // interval by a few per cent.
    const int remainingBefore = mainSpawner.remainingTime();
    platform.setTimerInterval(SpawnTimer::main, startMs);
    EXPECT_TRUE(mainSpawner.isActive());
    EXPECT_LE(mainSpawner.remainingTime(), remainingBefore);
}

// Catches a new interval that only applies after the old countdown ran out.
TEST_F(QtPlatformTimers, ANewIntervalRestartsTheCountdown) {
    platform.setTimerInterval(SpawnTimer::main, 2 * startMs);
    EXPECT_TRUE(mainSpawner.isActive());
    EXPECT_GT(mainSpawner.remainingTime(), startMs);
}

// Catches a stopped spawner left stopped when the game sets its interval.
TEST_F(QtPlatformTimers, SettingAnIntervalKeepsTheTimerRunning) {
    platform.setTimerInterval(SpawnTimer::late, startMs);
    EXPECT_TRUE(lateSpawner.isActive());
    EXPECT_EQ(lateSpawner.interval(), startMs);
}

// Catches every game given the same seed, a held ticket used twice, not at all or after it was
// let go, or a clock that stands still or runs backwards.
TEST(QtPlatformGames, EachGameGetsItsOwnSeedAndTheClockRuns) {
    WaveList waves;
    QWidget playfield;
    QTimer timer;
    QtPlatform platform(waves, playfield, {&timer, &timer, &timer});
    platform.seedFromClock();
    std::set<std::uint64_t> seeds;
    for (int game = 0; game < 100; ++game) {
        seeds.insert(platform.newGameTicket().seed);
    }
    EXPECT_EQ(seeds.size(), 100u);
    platform.holdTicket({7, "ticket"});
    const GameTicket held = platform.newGameTicket();
    EXPECT_EQ(held.seed, 7u);
    EXPECT_EQ(held.token, "ticket");
    EXPECT_FALSE(platform.holdsTicket());
    EXPECT_TRUE(platform.newGameTicket().token.empty());
    platform.holdTicket({8, "old ticket"});
    platform.dropTicket();
    EXPECT_FALSE(platform.holdsTicket());
    EXPECT_TRUE(platform.newGameTicket().token.empty());
    const std::int64_t before = platform.clockMs();
    QThread::msleep(20);
    EXPECT_GE(platform.clockMs() - before, 20);
}

} // namespace
} // namespace vintor
