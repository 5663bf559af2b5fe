#include "loopback_mix.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vintor {
namespace {

using test::Heard;
using test::LoopbackMix;

struct ListedEntry {
    const char* name;
    bool looped;
    int maxPlayingCount;
};

// The game finds its sounds by name and sets levels by position: a swapped, missing or
// mis-flagged entry changes what is heard and how often.
TEST(WaveListEntries, HoldTheTenSoundsInTheirFixedOrder) {
    const WaveList waves(test::testRecording);
    const ListedEntry expected[] = {
        {"hit", false, 0},   {"skip", false, 0},     {"miss", false, 0}, {"start", false, 1},
        {"begin", true, 0},  {"gameover", false, 1}, {"life", false, 0}, {"select", false, 0},
        {"start", false, 1}, {"levelup", false, 0},
    };
    ASSERT_EQ(waves.count(), 10);
    for (int i = 0; i < waves.count(); ++i) {
        SCOPED_TRACE(i);
        const WaveEntry& entry = waves.entryAt(i);
        EXPECT_EQ(entry.index, i);
        EXPECT_EQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.looped, expected[i].looped);
        EXPECT_EQ(entry.maxPlayingCount, expected[i].maxPlayingCount);
        EXPECT_EQ(entry.gain, fullGain);
    }
    // The two "start" entries hold one recording, read once.
    EXPECT_EQ(waves.entryAt(3).wave, waves.entryAt(8).wave);
}

struct NameCase {
    const char* asked;
    int index;
};

// Letter case must not matter, and of the two "start" entries the later one must win.
TEST(WaveListEntries, EntryByNameIgnoresCaseAndPrefersTheLaterEntry) {
    const WaveList waves(test::testRecording);
    const NameCase cases[] = {
        {"start", 8}, {"START", 8}, {"Begin", 4}, {"hit", 0}, {"GameOver", 5}, {"levelup", 9},
    };
    for (const NameCase& name : cases) {
        SCOPED_TRACE(name.asked);
        EXPECT_EQ(waves.entryByName(name.asked).index, name.index);
    }
}

// An unknown name must name itself in the error the player sees.
TEST(WaveListEntries, UnknownNameRaisesWaveNotFound) {
    const WaveList waves(test::testRecording);
    for (const char* unknown : {"boom", "", "hits"}) {
        try {
            waves.entryByName(unknown);
            ADD_FAILURE() << "found '" << unknown << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Wave '" + std::string(unknown) + "' not found");
        }
    }
}

// Levels must run from full amplitude at 0 to true silence at -10000, tenfold per 2000.
TEST(WaveListEntries, GainBecomesAmplitudeTenfoldPerTwentyDecibels) {
    const struct {
        std::int32_t gain;
        float amplitude;
    } cases[] = {
        {0, 1.0f},           {-600, 0.501187f}, {-2000, 0.1f},  {-4000, 0.01f},
        {-9999, 1.0012e-5f}, {-10000, 0.0f},    {-20000, 0.0f}, {500, 1.0f},
    };
    for (const auto& level : cases) {
        SCOPED_TRACE(level.gain);
        EXPECT_NEAR(amplitudeOfGain(level.gain), level.amplitude, level.amplitude * 1e-4f);
    }
    EXPECT_EQ(amplitudeOfGain(silentGain), 0.0f);
}

struct StoredFormat {
    int channels;
    int rate;
    int bits;
    std::size_t sampleBytes;
};

// The list built into the program must find every recording in its resources, each in the
// format its sound was made for.
TEST(WaveListEntries, LoadsEveryRecordingFromTheProgramsResources) {
    const WaveList waves;
    const StoredFormat expected[] = {
        {1, 22050, 8, 554},    {1, 22050, 8, 816},      {1, 22050, 8, 4370},
        {1, 11025, 8, 26280},  {1, 22050, 16, 1290470}, {2, 44100, 16, 816412},
        {2, 22050, 16, 93152}, {1, 44100, 16, 5228},    {1, 11025, 8, 26280},
        {1, 22050, 16, 49234},
    };
    for (int i = 0; i < waves.count(); ++i) {
        SCOPED_TRACE(waves.entryAt(i).name);
        const RiffWave& wave = *waves.entryAt(i).wave;
        EXPECT_EQ(wave.format.channels, expected[i].channels);
        EXPECT_EQ(wave.format.samplesPerSec, static_cast<std::uint32_t>(expected[i].rate));
        EXPECT_EQ(wave.format.bitsPerSample, expected[i].bits);
        EXPECT_EQ(wave.samples.size(), expected[i].sampleBytes);
    }
}

using WaveListMix = LoopbackMix;

// A play must start at the first sample at the entry's stored level, and end with the
// recording.
TEST_F(WaveListMix, OneShotIsMixedAtTheEntrysCurrentLevel) {
    for (const std::int32_t gain : {0, -600, -2000, -10000}) {
        SCOPED_TRACE(gain);
        waves.setGain(waves.entryByName("hit"), gain);
        play("hit");
        expectMix({{"hit", 0, amplitudeOfGain(gain)}}, 400);
    }
}

// A second "hit" while the first still sounds must overlap it on a second voice, and that
// voice must stay in the pool; an idle voice is reused, not doubled.
TEST_F(WaveListMix, OverlappingHitsGrowThePoolToTwoForGood) {
    const WaveEntry& hit = waves.entryByName("hit");
    play("hit");
    expectMix({{"hit", 0}}, 100);
    play("hit");
    EXPECT_EQ(waves.poolSize(hit), 2);
    expectMix({{"hit", 100}, {"hit", 0}}, 400);

    play("hit");
    expectMix({{"hit", 0}}, 400);
    EXPECT_EQ(waves.poolSize(hit), 2);
}

// With maxPlayingCount 1 a second play cuts the first off and starts over: never two at once.
TEST_F(WaveListMix, LimitOfOneRestartsInsteadOfDoubling) {
    for (const char* name : {"gameover", "start"}) {
        SCOPED_TRACE(name);
        play(name);
        expectMix({{name, 0}}, 100);
        play(name);
        expectMix({{name, 0}}, 1000);
        play(name);
        expectMix({{name, 0}}, 3100);
        EXPECT_EQ(waves.poolSize(waves.entryByName(name)), 1);
    }
}

// The music loops over the whole recording from its first sample on its own voice, and a
// second start rewinds it rather than adding a voice.
TEST_F(WaveListMix, BeginLoopsFromItsFirstSampleAndRestartsOnASecondPlay) {
    play("begin");
    expectMix({{"begin", 0, 1.0f, true}}, 1300);
    play("begin");
    expectMix({{"begin", 0, 1.0f, true}}, 700);
    EXPECT_EQ(waves.poolSize(waves.entryByName("begin")), 0);
}

// A level change reaches the music while it plays, without restarting it.
TEST_F(WaveListMix, SetGainChangesTheSoundingLoopAtOnce) {
    play("begin");
    render(100);
    waves.setGain(waves.entryByName("begin"), -2000);
    render(test::settleFrames);
    expectMix({{"begin", (100 + test::settleFrames) % 500, 0.1f, true}}, 600);
}

// Stopping silences the entry's own voice and every voice of its pool, and nothing else.
TEST_F(WaveListMix, StopPlaybackSilencesEveryVoiceOfTheEntryOnly) {
    play("life");
    render(10);
    play("life");
    play("levelup");
    render(10);
    waves.stopPlayback(waves.entryByName("life"));
    expectMix({{"levelup", 10}}, 500);
}

// Losing the focus mutes the mix but must not stop it: the music goes on underneath and is
// heard again at its advanced position.
TEST_F(WaveListMix, MutingSilencesWithoutStopping) {
    play("begin");
    render(100);
    output.setMuted(true);
    render(test::settleFrames);
    expectMix({}, 1000);
    output.setMuted(false);
    render(test::settleFrames);
    const int elapsed = 100 + test::settleFrames + 1000 + test::settleFrames;
    expectMix({{"begin", elapsed % 500, 1.0f, true}}, 600);
}

// A mono recording sounds in the middle, and every voice plays at its recording's own rate:
// 100 frames at 22050 Hz last 200 frames of a 44100 Hz mix.
TEST(SoundOutputVoice, MonoRecordingIsCentredAndPlaysAtItsOwnRate) {
    SoundOutput output;
    ASSERT_TRUE(output.openLoopback(test::mixRate));
    const RiffWave wave = readRiffWave(test::pcmWave(1, 22050, 8, test::Bytes(100, 192)));
    const SamplesId samples = output.createSamples(wave);
    const VoiceId voice = output.createVoice(samples);
    ASSERT_NE(voice, 0u);
    output.play(voice, 1.0f, false);
    std::vector<float> stereo(2 * 400);
    output.render(stereo);
    EXPECT_GT(stereo[2 * 10], 0.1f);
    EXPECT_EQ(stereo[2 * 10], stereo[2 * 10 + 1]);
    EXPECT_EQ(stereo[2 * 190], stereo[2 * 10]);
    EXPECT_EQ(stereo[2 * 210], 0.0f);
    EXPECT_FALSE(output.isSounding(voice));
    output.deleteVoice(voice);
    output.deleteSamples(samples);
}

} // namespace
} // namespace vintor
