#include "loopback_mix.h"
#include "media/sound_switch.h"

#include <gtest/gtest.h>

namespace vintor {
namespace {

using test::Heard;

class SoundSwitch : public test::LoopbackMix {
protected:
    void expectAllGains(std::int32_t gain) {
        for (int i = 0; i < waves.count(); ++i)
            EXPECT_EQ(waves.EntryAt(i).Gain, gain) << "entry " << i;
    }

    GameVariables vars{.gameMode = gmTitle, .soundOn = 1};
};

// Switching off must silence the music and the long event sounds at once, let the other
// one-shots (and its own click) run to their end at full level, and make later plays silent.
TEST_F(SoundSwitch, OffStopsFourSoundsAndLetsOneShotsFinishAtTheirLevel) {
    for (const char* name : {"begin", "miss", "life", "skip", "gameover", "levelup", "hit"})
        play(name);
    render(100);
    ToggleSound(vars, waves);
    EXPECT_EQ(vars.soundOn, 0);
    expectAllGains(silentGain);
    play("life");
    play("begin");
    expectMix({{"gameover", 100}, {"levelup", 100}, {"hit", 100}, {"select", 0}}, 3200);
    EXPECT_EQ(waves.poolSize(waves.EntryByName("life")), 1);
}

// Switching on outside play must bring the levels back before the click and restart the
// music from its first sample, even though it was already looping silently.
TEST_F(SoundSwitch, OnOutsidePlayRestartsTheMusicAudibly) {
    ToggleSound(vars, waves);
    play("begin");
    render(1234);
    ToggleSound(vars, waves);
    EXPECT_EQ(vars.soundOn, 1);
    expectAllGains(fullGain);
    expectMix({{"begin", 0, 1.0f, true}, {"select", 0}}, 1200);
}

// During play the switch brings the click back but never the music.
TEST_F(SoundSwitch, OnDuringPlayStartsNoMusic) {
    ToggleSound(vars, waves);
    render(300);
    vars.gameMode = gmPlaying;
    ToggleSound(vars, waves);
    EXPECT_EQ(vars.soundOn, 1);
    expectMix({{"select", 0}}, 600);
}

// Without any sound device every sound action must pass quietly, levels must still be kept
// and the switch must still flip.
TEST(SoundWithoutDevice, EveryActionPassesAndTheSwitchStillFlips) {
    SoundOutput output;
    WaveList waves(test::testRecording);
    waves.bind(output);
    GameVariables vars{.gameMode = gmTitle, .soundOn = 1};
    for (int i = 0; i < waves.count(); ++i) {
        waves.StartPlayback(waves.EntryAt(i));
        waves.StopPlayback(waves.EntryAt(i));
    }
    waves.SetGain(waves.EntryByName("hit"), -600);
    EXPECT_EQ(waves.EntryByName("hit").Gain, -600);
    ToggleSound(vars, waves);
    EXPECT_EQ(vars.soundOn, 0);
    EXPECT_EQ(waves.EntryAt(9).Gain, silentGain);
    ToggleSound(vars, waves);
    EXPECT_EQ(vars.soundOn, 1);
    EXPECT_EQ(waves.EntryAt(0).Gain, fullGain);
    EXPECT_EQ(waves.poolSize(waves.EntryByName("hit")), 0);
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
    GameVariables vars{.gameMode = gmTitle, .soundOn = 1};
    waves.StartPlayback(waves.EntryByName("gameover"));
    waves.StartPlayback(waves.EntryByName("gameover"));
    waves.StartPlayback(waves.EntryByName("life"));
    waves.StartPlayback(waves.EntryByName("life"));
    ToggleSound(vars, waves);
    ToggleSound(vars, waves);
    output.setMuted(true);
    EXPECT_EQ(waves.poolSize(waves.EntryByName("gameover")), 1);
    EXPECT_EQ(waves.poolSize(waves.EntryByName("life")), 2);
    waves.unbind();
}

} // namespace
} // namespace vintor
