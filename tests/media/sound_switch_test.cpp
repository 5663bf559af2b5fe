#include "loopback_mix.h"
#include "media/sound_switch.h"

#include <gtest/gtest.h>

namespace vintor {
namespace {

using test::Heard;

class SoundSwitch : public test::LoopbackMix {
protected:
    void expectAllGains(std::int32_t gain) {
        for (int i = 0; i < waves.count(); ++i) {
            EXPECT_EQ(waves.entryAt(i).gain, gain) << "entry " << i;
        }
    }

    GameVariables vars{.gameMode = GameMode::title, .soundOn = true};
};

// Switching off must silence the music and the long event sounds at once, let the other
// one-shots (and its own click) run to their end at full level, and make later plays silent.
TEST_F(SoundSwitch, OffStopsFourSoundsAndLetsOneShotsFinishAtTheirLevel) {
    for (const char* name : {"begin", "miss", "life", "skip", "gameover", "levelup", "hit"}) {
        play(name);
    }
    render(100);
    toggleSound(vars, waves);
    EXPECT_FALSE(vars.soundOn);
    expectAllGains(silentGain);
    play("life");
    play("begin");
    expectMix({{"gameover", 100}, {"levelup", 100}, {"hit", 100}, {"select", 0}}, 3200);
    EXPECT_EQ(waves.poolSize(waves.entryByName("life")), 1);
}

// Switching on outside play must bring the levels back before the click and restart the
// music from its first sample, even though it was already looping silently.
TEST_F(SoundSwitch, OnOutsidePlayRestartsTheMusicAudibly) {
    toggleSound(vars, waves);
    play("begin");
    render(1234);
    toggleSound(vars, waves);
    EXPECT_TRUE(vars.soundOn);
    expectAllGains(fullGain);
    expectMix({{"begin", 0, 1.0f, true}, {"select", 0}}, 1200);
}

// During play the switch brings the click back but never the music.
TEST_F(SoundSwitch, OnDuringPlayStartsNoMusic) {
    toggleSound(vars, waves);
    render(300);
    vars.gameMode = GameMode::playing;
    toggleSound(vars, waves);
    EXPECT_TRUE(vars.soundOn);
    expectMix({{"select", 0}}, 600);
}

// Without any sound device every sound action must pass quietly, levels must still be kept
// and the switch must still flip.
TEST(SoundWithoutDevice, EveryActionPassesAndTheSwitchStillFlips) {
    SoundOutput output;
    WaveList waves(test::testRecording);
    waves.bind(output);
    GameVariables vars{.gameMode = GameMode::title, .soundOn = true};
    for (int i = 0; i < waves.count(); ++i) {
        waves.startPlayback(waves.entryAt(i));
        waves.stopPlayback(waves.entryAt(i));
    }
    waves.setGain(waves.entryByName("hit"), -600);
    EXPECT_EQ(waves.entryByName("hit").gain, -600);
    toggleSound(vars, waves);
    EXPECT_FALSE(vars.soundOn);
    EXPECT_EQ(waves.entryAt(9).gain, silentGain);
    toggleSound(vars, waves);
    EXPECT_TRUE(vars.soundOn);
    EXPECT_EQ(waves.entryAt(0).gain, fullGain);
    EXPECT_EQ(waves.poolSize(waves.entryByName("hit")), 0);
}

/// Ten seconds of every sound: on a device that mixes in real time they are all still
/// sounding when the test asks.
test::Bytes longRecording(std::string_view) {
    return test::stereoRamp(10 * test::mixRate, 0);
}

// The system device (the null driver in tests) must open and take every action, and whether a
// voice still sounds must be asked of its mixer: a second "life" gets a second voice.
TEST(SoundOnDevice, SystemDeviceOpensAndPlays) {
    SoundOutput output;
    ASSERT_TRUE(output.open()) << "run with ALSOFT_DRIVERS=null";
    EXPECT_GT(output.frequency(), 0);
    WaveList waves(longRecording);
    waves.bind(output);
    GameVariables vars{.gameMode = GameMode::title, .soundOn = true};
    waves.startPlayback(waves.entryByName("gameover"));
    waves.startPlayback(waves.entryByName("gameover"));
    waves.startPlayback(waves.entryByName("life"));
    waves.startPlayback(waves.entryByName("life"));
    toggleSound(vars, waves);
    toggleSound(vars, waves);
    output.setMuted(true);
    EXPECT_EQ(waves.poolSize(waves.entryByName("gameover")), 1);
    EXPECT_EQ(waves.poolSize(waves.entryByName("life")), 2);
    waves.unbind();
}

} // namespace
} // namespace vintor
