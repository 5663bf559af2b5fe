#pragma once

// A wave list on OpenAL Soft's loopback device: the test pulls the mix itself, sample by
// sample, as fast as it likes. Every recording is a 16-bit stereo ramp at the mixing rate,
// so the mix tells which recording sounds, from which position and at which level.

#include "media/sound_output.h"
#include "media/wave_list.h"
#include "wave_file.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace vintor::test {

/// The mixing rate of the loopback device, also the rate of the test recordings.
constexpr int mixRate = 44100;
/// 16-bit samples come out of the float mix divided by this.
constexpr float sampleScale = 32768.0f;
/// Long enough for the mixer to finish fading a level change on a sounding voice.
constexpr int settleFrames = 2048;

struct Ramp {
    int frames;
    std::int16_t first;
};

/// Every recording of the game as a distinct ramp; the lengths suit the tests that use them.
inline const std::map<std::string, Ramp> testRamps{
    {"hit", {300, 1000}},    {"skip", {3000, 1500}},  {"miss", {3000, 2000}},
    {"start", {2000, 2500}}, {"begin", {500, 3000}},  {"gameover", {3000, 3500}},
    {"life", {3000, 4000}},  {"select", {200, 4500}}, {"levelup", {3000, 5000}},
};

inline Bytes testRecording(std::string_view fileName) {
    const std::string name(fileName.substr(0, fileName.find('.')));
    const Ramp ramp = testRamps.at(name);
    return stereoRamp(ramp.frames, ramp.first);
}

/// One expected voice in the mix: which recording, its position at the first frame of the
/// next render, and its amplitude.
struct Heard {
    std::string name;
    int position = 0;
    float amplitude = 1.0f;
    bool looped = false;
};

class LoopbackMix : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(output.openLoopback(mixRate));
        waves.bind(output);
    }

    void TearDown() override { waves.unbind(); }

    void play(std::string_view name) { waves.startPlayback(waves.entryByName(name)); }

    /// Mixes the next `frames` and returns the left channel, after checking that every frame
    /// is centred (left equals right).
    std::vector<float> render(int frames) {
        std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
        output.render(stereo);
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            left[i] = stereo[2 * i];
            if (stereo[2 * i] != stereo[2 * i + 1]) {
                ADD_FAILURE() << "frame " << i << " is not centred";
                break;
            }
        }
        return left;
    }

    /// What the mix of `voices` should hold over the next `frames`.
    static std::vector<float> expectedMix(const std::vector<Heard>& voices, int frames) {
        std::vector<float> mix(static_cast<std::size_t>(frames), 0.0f);
        for (const Heard& voice : voices) {
            const Ramp ramp = testRamps.at(voice.name);
            for (int i = 0; i < frames; ++i) {
                int position = voice.position + i;
                if (voice.looped) {
                    position %= ramp.frames;
                }
                if (position < ramp.frames) {
                    mix[i] +=
                        voice.amplitude * static_cast<float>(ramp.first + position) / sampleScale;
                }
            }
        }
        return mix;
    }

    /// Renders the next `frames` and compares them with the mix of `voices`, reporting the
    /// first frame that differs.
    void expectMix(const std::vector<Heard>& voices, int frames) {
        const std::vector<float> heard = render(frames);
        const std::vector<float> expected = expectedMix(voices, frames);
        for (int i = 0; i < frames; ++i) {
            if (std::abs(heard[i] - expected[i]) > 1e-5f) {
                ADD_FAILURE() << "frame " << i << ": heard " << heard[i] << ", expected "
                              << expected[i];
                return;
            }
        }
    }

    SoundOutput output;
    WaveList waves{testRecording};
};

} // namespace vintor::test
