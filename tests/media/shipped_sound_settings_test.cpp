// The mixing settings that ship beside the game, read by OpenAL Soft as the game's own are, on
// the wave back end, which runs its mixer in real time like a sound card.

#include "media/sound_output.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace vintor {
namespace {

/// A hit must be heard with its click.
constexpr std::chrono::milliseconds longestClickToSound{18};
/// Each mixing update wakes the mixer thread, which costs a resting game more than the mixing:
/// three periods of 256 frames would wake it 172 times a second at 44.1 kHz.
constexpr int mostUpdatesPerSecond = 120;

// Catches a mixing queue that makes a hit late, and periods so short that the mixer wakes more
// often than the wait from click to sound needs.
TEST(ShippedSoundSettings, AHitIsHeardWithinItsClickAndTheMixerUpdatesNoMoreOftenThanNeeded) {
    QFile shipped(QStringLiteral(SHIPPED_SOUND_SETTINGS));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString confPath = dir.filePath(QStringLiteral("alsoft.conf"));
    QFile conf(confPath);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(shipped.readAll() + "\n[wave]\nfile = /dev/null\n");
    conf.close();
    // Read by the library when it starts, at the first device opened.
    qputenv("ALSOFT_CONF", confPath.toUtf8());

    SoundOutput output;
    ASSERT_TRUE(output.open()) << "run with ALSOFT_DRIVERS=wave";
    const int updatesPerSecond = output.refreshRate();
    ASSERT_GT(updatesPerSecond, 0);
    // The worst case: a click just after an update waits a whole period, then the queue.
    const auto clickToSound = std::chrono::nanoseconds(std::chrono::seconds(1)) / updatesPerSecond +
                              output.queuedLatency();
    EXPECT_LE(clickToSound, longestClickToSound);
    EXPECT_LE(updatesPerSecond, mostUpdatesPerSecond);
}

} // namespace
} // namespace vintor
