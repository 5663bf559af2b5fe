#pragma once

#include "riff_wave.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace vintor {

/// A recording's samples inside the output, shared by all voices that play them; 0 is none.
using SamplesId = std::uint32_t;
/// One voice of the output: its own play position and level; 0 is none.
using VoiceId = std::uint32_t;

/// The mixer, a thin layer over OpenAL Soft. Every AL call of the game goes through here.
/// Closed, it does nothing: no sound device means a silent game, never an error.
/// Only one output is open at a time (it owns the current AL context).
/// A system device sleeps while no voice sounds, and wakes with the next play.
class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    /// Opens the system's default device with a short mixing period; false (and closed)
    /// when there is no device or no driver.
    bool open();
    /// Opens a device that mixes only when asked (render), in stereo float at `frequency`.
    bool openLoopback(int frequency);
    void close();
    bool isOpen() const { return context != nullptr; }

    SamplesId createSamples(const RiffWave& wave);
    void deleteSamples(SamplesId samples);
    /// A centred voice on `samples`, at their own rate; 0 when the mixer has none left.
    VoiceId createVoice(SamplesId samples);
    void deleteVoice(VoiceId voice);

    /// Stops the voice, rewinds it to the first sample and starts it at `gain`.
    void play(VoiceId voice, float gain, bool looped);
    void stop(VoiceId voice);
    void setGain(VoiceId voice, float gain);
    /// Asked of the mixer now: playing once or looping.
    bool isSounding(VoiceId voice) const;

    /// Pauses a system device if no voice sounds: a mixer left running would mix silence a few
    /// hundred times a second. The output asks this itself a few times a second while it runs,
    /// from the thread's event loop.
    void pauseIfSilent();
    bool isPaused() const { return paused; }

    /// Silences every voice without stopping any (the window lost the focus). Kept across open.
    void setMuted(bool muted);
    bool isMuted() const { return muted; }

    /// Loopback only: mixes the next frames into `stereoFrames` (left, right, left, ...).
    void render(std::span<float> stereoFrames);

    /// The mixer's rate and its mixing updates a second (0 for loopback, which mixes on demand).
    int frequency() const;
    int refreshRate() const;
    /// How long a mixed sample waits in the device's queue before it is heard.
    std::chrono::nanoseconds queuedLatency() const;

private:
    /// Runs `call` on an open output for a real id (samples or voice), with AL's error state
    /// cleared before and after, so that a failure neither escapes nor is blamed on the next call.
    template <class Call> void withCleanErrors(std::uint32_t id, Call call) const;

    bool attachContext(const ALCint* attributes);
    /// A paused device mixes again, and is asked again a while later whether it can sleep.
    void resume();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    /// Null for a loopback device, which mixes only when asked, and where the library cannot
    /// pause a device.
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    bool paused = false;
    /// Every voice made and not yet deleted.
    std::vector<VoiceId> voices;
    /// Runs while the device does.
    QTimer silenceCheck;
    bool directChannels = false;
    bool muted = false;
};

} // namespace vintor
