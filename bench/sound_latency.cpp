// How long a sound takes from startPlayback to the first sample leaving the mixer.
//
// The delay has three parts: the startPlayback call itself, the wait for the mixer's next
// update (at most one mixing period), and the mixed audio queued ahead in the device.
// The first two are measured on the loopback device, which mixes when asked; the device
// figures come from the system output (ALSOFT_DRIVERS and alsoft.conf choose it), where the
// wait for the first update is also measured from a running and from a sleeping device.

#include "media/sound_output.h"
#include "media/wave_list.h"

#include <AL/al.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

/// The rate the game's mixer runs at unless the system asks for another.
constexpr int mixRate = 44100;
/// A mixing update small enough to show where in it the first sample lands.
constexpr int renderFrames = 64;
/// Milliseconds a second, for the figures.
constexpr double millisecondsPerSecond = 1000.0;

/// The game's recordings bound to a loopback mixer, which mixes only when asked.
struct LoopbackWaves {
    LoopbackWaves() : opened(output.openLoopback(mixRate)) {
        if (opened) {
            waves.bind(output);
        }
    }

    vintor::SoundOutput output;
    bool opened;
    /// After the output, so its voices are released before the mixer closes.
    vintor::WaveList waves;
};

/// The call alone: "begin" restarts its single voice, so nothing grows between iterations.
void startPlaybackCall(benchmark::State& state) {
    LoopbackWaves loopback;
    if (!loopback.opened) {
        state.SkipWithError("no loopback device");
        return;
    }
    vintor::WaveList& waves = loopback.waves;
    const vintor::WaveEntry& begin = waves.entryOf(vintor::Sound::titleMusic);
    for (auto _ : state) {
        waves.startPlayback(begin);
    }
}
BENCHMARK(startPlaybackCall);

/// Frames before the recording's own first non-zero sample (16-bit mono, like "select").
long leadingSilence(const vintor::RiffWave& wave) {
    long frame = 0;
    for (std::size_t at = 0; at + 1 < wave.samples.size(); at += 2, ++frame) {
        if (wave.samples[at] != 0 || wave.samples[at + 1] != 0) {
            return frame;
        }
    }
    return frame;
}

/// A one-shot start followed by the mixer's next update: how many frames into that update
/// the sound begins, beyond its own leading silence (0: the very next update plays it).
void startToFirstMixedFrame(benchmark::State& state) {
    LoopbackWaves loopback;
    if (!loopback.opened) {
        state.SkipWithError("no loopback device");
        return;
    }
    vintor::SoundOutput& output = loopback.output;
    vintor::WaveList& waves = loopback.waves;
    const vintor::WaveEntry& select = waves.entryOf(vintor::Sound::select);
    std::vector<float> mix(2 * renderFrames);
    long latestFrame = 0;
    for (auto _ : state) {
        waves.startPlayback(select);
        output.render(mix);
        const auto first = std::ranges::find_if(mix, [](float sample) { return sample != 0.0f; });
        latestFrame = std::max(latestFrame, static_cast<long>(first - mix.begin()) / 2);
        waves.stopPlayback(select);
    }
    state.counters["first_frame_max"] =
        static_cast<double>(latestFrame - leadingSilence(*select.wave));
}
BENCHMARK(startToFirstMixedFrame);

/// From a sound's start on the system device to the mixer's first update that plays it (its
/// play position leaves the first sample): on a running device (argument 0), kept awake by a
/// silent looping voice, and on one that sleeps (1) and is woken by the start.
void deviceStartToMixed(benchmark::State& state) {
    const bool asleep = state.range(0) != 0;
    vintor::SoundOutput output;
    if (!output.open()) {
        state.SkipWithError("no sound device");
        return;
    }
    const vintor::RiffWave& music = *vintor::WaveList().entryOf(vintor::Sound::titleMusic).wave;
    const vintor::SamplesId samples = output.createSamples(music);
    const vintor::VoiceId keepAwake = output.createVoice(samples);
    const vintor::VoiceId voice = output.createVoice(samples);
    double longestMs = 0;
    for (auto _ : state) {
        output.stop(voice);
        if (asleep) {
            output.stop(keepAwake);
            output.pauseIfSilent();
        } else if (!output.isSounding(keepAwake)) {
            output.play(keepAwake, 0.0f, true);
        }
        const auto start = std::chrono::steady_clock::now();
        output.play(voice, 1.0f, false);
        ALint position = 0;
        while (position == 0) {
            alGetSourcei(voice, AL_SAMPLE_OFFSET, &position);
        }
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(waited.count());
        longestMs = std::max(longestMs, waited.count() * millisecondsPerSecond);
    }
    state.counters["longest_ms"] = longestMs;
    output.deleteVoice(voice);
    output.deleteVoice(keepAwake);
    output.deleteSamples(samples);
}
BENCHMARK(deviceStartToMixed)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200);

/// The mixing period that the game ships with (packaging/alsoft.conf).
constexpr int shippedPeriodFrames = 384;

/// The title music mixed a shipped period at a time: what mixing it costs alone, without the
/// back end that wakes to ask for it. `core_share_pct` is the share of one core it takes while
/// the music plays in real time.
void titleMusicMixing(benchmark::State& state) {
    LoopbackWaves loopback;
    if (!loopback.opened) {
        state.SkipWithError("no loopback device");
        return;
    }
    loopback.waves.startPlayback(loopback.waves.entryOf(vintor::Sound::titleMusic));
    std::vector<float> mix(2 * shippedPeriodFrames);
    for (auto _ : state) {
        loopback.output.render(mix);
    }
    constexpr double periodSeconds = static_cast<double>(shippedPeriodFrames) / mixRate;
    constexpr double percent = 100.0;
    // Time taken over the time played.
    state.counters["core_share_pct"] =
        benchmark::Counter(periodSeconds / percent, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(titleMusicMixing);

/// The system output's mixing period and queue, and the worst wait they make for a sound.
void deviceLatency(benchmark::State& state) {
    vintor::SoundOutput output;
    if (!output.open()) {
        state.SkipWithError("no sound device");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(output.queuedLatency());
    }
    const double periodMs = millisecondsPerSecond / output.refreshRate();
    const double queuedMs =
        std::chrono::duration<double, std::milli>(output.queuedLatency()).count();
    state.counters["frequency_hz"] = output.frequency();
    state.counters["period_ms"] = periodMs;
    state.counters["queued_ms"] = queuedMs;
    state.counters["worst_start_to_sound_ms"] = periodMs + queuedMs;
}
BENCHMARK(deviceLatency)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
