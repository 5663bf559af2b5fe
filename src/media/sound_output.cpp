/*
 * Wraps one OpenAL device and its context: recordings become AL buffers, voices become AL sources,
 * and the ids handed out are AL's own names. Either way of opening closes what was open before and
 * ends in attachContext; an id is good only until the next close. A play wakes a paused device,
 * and a timer then keeps asking whether any voice still sounds, pausing the device once none does.
 * Failures come back as false or 0, or are dropped.
 */
#include "sound_output.h"

#include "media_logging.h"

#include <AL/al.h>
#include <algorithm>

namespace vintor {

namespace {

/// Listener level while the game's window has the focus, and while it has not.
constexpr ALfloat audibleLevel = 1.0f;
constexpr ALfloat mutedLevel = 0.0f;
/// Loopback output is stereo float, so tests read the mix without dither or clipping.
constexpr int loopbackChannels = 2;
/// How soon after its last voice ends a running device is paused. Rarely enough that asking
/// costs nothing next to the mixing, soon enough that a silent game sleeps almost at once.
constexpr std::chrono::milliseconds silenceCheckInterval{250};

/// Clears the AL error state; AL keeps only the first error, so each call is checked on its own.
void clearError() {
    alGetError();
}

// Reading the error also clears it, so a second call after a single failure answers true.
bool succeeded() {
    return alGetError() == AL_NO_ERROR;
}

ALenum alFormatOf(const WaveFormat& format) {
    const bool stereo = format.channels == 2;
    if (format.bitsPerSample == 8) {
        return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    }
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

ALCint deviceInteger(ALCdevice* device, ALCenum name) {
    ALCint value = 0;
    if (device) {
        alcGetIntegerv(device, name, 1, &value);
    }
    return value;
}

} // namespace

SoundOutput::SoundOutput() {
    silenceCheck.setInterval(silenceCheckInterval);
    silenceCheck.setTimerType(Qt::CoarseTimer);
    // The timer is a member and the output can't be copied, so `this` outlives the connection.
    QObject::connect(&silenceCheck, &QTimer::timeout, [this] { pauseIfSilent(); });
}

SoundOutput::~SoundOutput() {
    close();
}

bool SoundOutput::open() {
    close();
    device = alcOpenDevice(nullptr);
    if (!device) {
        qCWarning(lcSound, "no sound device; the game stays silent");
        return false;
    }
    // Without the extension both pointers stay null: pauseIfSilent then returns at once, `paused`
    // never becomes true, and resume never reaches its null pointer.
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        pauseDevice =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    // The mixing period is the library's own (its period_size and periods settings): it
    // ignores a refresh rate asked for here.
    if (!attachContext(nullptr)) {
        return false;
    }
    // Nothing sounds yet.
    pauseIfSilent();
    return true;
}

bool SoundOutput::openLoopback(int frequency) {
    close();
    // Asked of no device, since the extension is what opens one.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return false;
    }
    const auto openLoopbackDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopbackDevice || !renderSamples) {
        return false;
    }
    device = openLoopbackDevice(nullptr);
    if (!device) {
        return false;
    }
    // No HRTF: a loopback mix is compared sample by sample.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    return attachContext(attributes);
}

bool SoundOutput::attachContext(const ALCint* attributes) {
    context = alcCreateContext(device, attributes);
    // close copes with either failure: it frees the device, and the context if one was made.
    if (!context || !alcMakeContextCurrent(context)) {
        close();
        return false;
    }
    clearError();
    // Voices sit at the listener and never fade with distance.
    alDistanceModel(AL_NONE);
    // AL answers this only for a current context, so it comes after the context is attached.
    directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    // A new context's listener starts at full level, so a mute set earlier, even while closed, is
    // applied again.
    setMuted(muted);
    return true;
}

void SoundOutput::close() {
    silenceCheck.stop();
    // The order matters: a context must not be current when destroyed, and a device can't be
    // closed while it still has a context.
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    renderSamples = nullptr;
    pauseDevice = nullptr;
    resumeDevice = nullptr;
    // Left true, this would make the next play call resumeDevice, which is null from here on and
    // stays so for a loopback device.
    paused = false;
    voices.clear();
}

SamplesId SoundOutput::createSamples(const RiffWave& wave) {
    if (!isOpen()) {
        return 0;
    }
    clearError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!succeeded()) {
        return 0;
    }
    // AL copies the samples, so `wave` may go away afterwards. The size is in bytes.
    alBufferData(buffer, alFormatOf(wave.format), wave.samples.data(),
                 static_cast<ALsizei>(wave.samples.size()),
                 static_cast<ALsizei>(wave.format.samplesPerSec));
    if (!succeeded()) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

template <class Call> void SoundOutput::withCleanErrors(std::uint32_t id, Call call) const {
    if (!isOpen() || id == 0) {
        return;
    }
    clearError();
    call();
    clearError();
}

void SoundOutput::deleteSamples(SamplesId samples) {
    // AL refuses to delete a buffer that a voice still uses, and that refusal is dropped here, so
    // delete the voices first.
    withCleanErrors(samples, [&] { alDeleteBuffers(1, &samples); });
}

VoiceId SoundOutput::createVoice(SamplesId samples) {
    if (!isOpen() || samples == 0) {
        return 0;
    }
    clearError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (!succeeded()) {
        return 0;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(samples));
    // Position zero relative to the listener keeps a mono voice centred.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // Stereo recordings go to the speakers as they are, left to left and right to right.
    if (directChannels) {
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    // One check covers all the settings above, as AL holds on to the first error until it is read.
    if (!succeeded()) {
        alDeleteSources(1, &source);
        return 0;
    }
    voices.push_back(source);
    return source;
}

void SoundOutput::deleteVoice(VoiceId voice) {
    withCleanErrors(voice, [&] { alDeleteSources(1, &voice); });
    std::erase(voices, voice);
}

void SoundOutput::play(VoiceId voice, float gain, bool looped) {
    withCleanErrors(voice, [&] {
        alSourceStop(voice);
        alSourceRewind(voice);
        alSourcef(voice, AL_GAIN, gain);
        alSourcei(voice, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        // Starts only if the level and looping were accepted: a negative gain is an AL error and
        // leaves the voice silent at its first sample.
        if (succeeded()) {
            alSourcePlay(voice);
        }
    });
    // Comes after the start, so the voice is already playing when the device wakes and the timer
    // begins.
    resume();
}

void SoundOutput::stop(VoiceId voice) {
    withCleanErrors(voice, [&] { alSourceStop(voice); });
}

void SoundOutput::setGain(VoiceId voice, float gain) {
    withCleanErrors(voice, [&] { alSourcef(voice, AL_GAIN, gain); });
}

bool SoundOutput::isSounding(VoiceId voice) const {
    if (!isOpen() || voice == 0) {
        return false;
    }
    clearError();
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return succeeded() && state == AL_PLAYING;
}

void SoundOutput::pauseIfSilent() {
    if (!pauseDevice || paused) {
        return;
    }
    if (std::ranges::any_of(voices, [this](VoiceId voice) { return isSounding(voice); })) {
        // Restarts the interval, so the next look comes about 250 ms from now.
        silenceCheck.start();
        return;
    }
    // Nothing can begin to sound without play, whose resume starts the timer again.
    silenceCheck.stop();
    pauseDevice(device);
    paused = true;
}

void SoundOutput::resume() {
    if (!paused) {
        return;
    }
    resumeDevice(device);
    paused = false;
    silenceCheck.start();
}

void SoundOutput::setMuted(bool mute) {
    // Stored even while closed; attachContext applies it later.
    muted = mute;
    if (!isOpen()) {
        return;
    }
    clearError();
    alListenerf(AL_GAIN, muted ? mutedLevel : audibleLevel);
    clearError();
}

void SoundOutput::render(std::span<float> stereoFrames) {
    if (!isOpen() || !renderSamples) {
        return;
    }
    // The count is in frames, not floats: a span of 1024 floats asks for 512. A closed or system
    // output leaves the span as it was.
    renderSamples(device, stereoFrames.data(),
                  static_cast<ALCsizei>(stereoFrames.size() / loopbackChannels));
}

int SoundOutput::frequency() const {
    return deviceInteger(device, ALC_FREQUENCY);
}

int SoundOutput::refreshRate() const {
    return deviceInteger(device, ALC_REFRESH);
}

std::chrono::nanoseconds SoundOutput::queuedLatency() const {
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        return {};
    }
    const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (!getInteger64) {
        return {};
    }
    ALCint64SOFT clockAndLatency[2] = {0, 0};
    getInteger64(device, ALC_DEVICE_CLOCK_LATENCY_SOFT, 2, clockAndLatency);
    // The query fills in the device clock first and the latency second, both in nanoseconds; where
    // it isn't supported the answer is zero.
    return std::chrono::nanoseconds(clockAndLatency[1]);
}

} // namespace vintor
