// The system device sleeps while nothing sounds and wakes for the next sound. Runs on OpenAL
// Soft's wave back end, which mixes in real time into a file, so the file shows what was heard.

#include "loopback_mix.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vintor {
namespace {

/// Long enough for any mixing period to pass several times over.
constexpr int patienceMs = 5000;
/// The "hit" ramp's samples, with room for the mixer's dither.
constexpr std::int16_t quietestHitSample = 990;
constexpr std::int16_t loudestHitSample = 1310;

/// The wave back end's file as 16-bit samples. The library writes its header again each time
/// the device stops, over the start of the file, so samples are found by value, not by place.
std::vector<std::int16_t> samplesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no output file " << path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples;
    for (qsizetype at = 0; at + 2 <= bytes.size(); at += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    }
    return samples;
}

// Catches a mixer that keeps mixing silence with nothing to play, a sound started on a sleeping
// device that is never heard, and a device that stays awake after its last sound.
TEST(SoundPause, TheDeviceSleepsWhenSilentAndASoundWakesItAndIsHeard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString heardPath = dir.filePath(QStringLiteral("heard.wav"));
    const QString confPath = dir.filePath(QStringLiteral("alsoft.conf"));
    QFile conf(confPath);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
               "[wave]\nfile = " +
               heardPath.toUtf8() + "\n");
    conf.close();
    // Read by the library when it starts, at the first device opened.
    qputenv("ALSOFT_CONF", confPath.toUtf8());

    SoundOutput output;
    ASSERT_TRUE(output.open()) << "run with ALSOFT_DRIVERS=wave";
    WaveList waves(test::testRecording);
    waves.bind(output);
    EXPECT_TRUE(output.isPaused()) << "nothing sounds yet";

    const WaveEntry& hit = waves.entryByName("hit");
    waves.startPlayback(hit);
    EXPECT_FALSE(output.isPaused());
    EXPECT_TRUE(QTest::qWaitFor([&] { return output.isPaused(); }, patienceMs))
        << "still awake after the sound";
    waves.unbind();
    output.close();

    const std::vector<std::int16_t> heard = samplesIn(heardPath);
    // Both channels of every frame of the ramp.
    const auto hitSamples = std::ranges::count_if(heard, [](std::int16_t sample) {
        return sample >= quietestHitSample && sample <= loudestHitSample;
    });
    EXPECT_GE(hitSamples, 2 * (test::testRamps.at("hit").frames - 2)) << "of " << heard.size();
}

} // namespace
} // namespace vintor
