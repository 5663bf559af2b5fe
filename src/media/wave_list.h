#pragma once

#include "game/platform.h"
#include "riff_wave.h"
#include "sound_output.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vintor {

/// Level of an entry in hundredths of a decibel.
constexpr std::int32_t fullGain = 0;
constexpr std::int32_t silentGain = -10000;

/// The amplitude factor of a level: 10^(gain / 2000), clamped to 0..1, and exactly 0 at
/// silentGain and below so a switched-off game is truly silent.
float amplitudeOfGain(std::int32_t gain);

/// The bytes of a stored recording, by its file name ("hit.wav").
using WaveSource = std::function<std::vector<std::uint8_t>(std::string_view fileName)>;

/// The recordings compiled into the program (":/recordings/<fileName>"); throws
/// std::runtime_error when one is missing.
std::vector<std::uint8_t> recordingFromResources(std::string_view fileName);

/// One named recording of the wave list.
struct WaveEntry {
    int index = 0;
    Sound sound = Sound::hit;
    std::string name;
    /// Plays as an endless loop on the entry's own voice.
    bool looped = false;
    /// Most one-shot voices sounding at once; 0 is no limit.
    int maxPlayingCount = 0;
    /// Shared with every entry that holds the same recording.
    std::shared_ptr<const RiffWave> wave;
    /// Hundredths of a decibel: fullGain .. silentGain.
    std::int32_t gain = fullGain;
};

/// The game's ten sounds in their fixed order, and the voices that play them. Bound to an
/// open output it plays; unbound (or on a closed output) it only keeps the levels.
class WaveList {
public:
    explicit WaveList(const WaveSource& source = recordingFromResources);
    ~WaveList();
    WaveList(const WaveList&) = delete;
    WaveList& operator=(const WaveList&) = delete;

    /// Gives every recording its samples in the output and every entry its own voice at the
    /// entry's gain. `output` must outlive the binding; a closed output leaves the list silent.
    void bind(SoundOutput& output);
    /// Releases every voice, pool and sample buffer.
    void unbind();

    /// Letter case ignored; of two equal names the later entry wins. Throws
    /// std::runtime_error "Wave '<name>' not found".
    const WaveEntry& entryByName(std::string_view name) const;
    /// The entry the game plays for `sound`.
    const WaveEntry& entryOf(Sound sound) const;
    const WaveEntry& entryAt(int index) const;
    int count() const;

    void startPlayback(const WaveEntry& entry);
    /// Stops the entry's own voice and its whole pool, without rewinding.
    void stopPlayback(const WaveEntry& entry);
    /// Stores the level and applies it to the entry's own voice; pool voices that are
    /// sounding keep the level they started with.
    void setGain(const WaveEntry& entry, std::int32_t gain);

    /// Voices in the entry's one-shot pool (pools only grow while bound).
    int poolSize(const WaveEntry& entry) const;

private:
    /// An entry's voices inside the bound output.
    struct Voices {
        SamplesId samples = 0;
        VoiceId own = 0;
        /// One-shot voices, first to last.
        std::vector<VoiceId> pool;
    };

    bool isPlaying() const;
    VoiceId chooseOneShotVoice(const WaveEntry& entry);

    std::vector<WaveEntry> items;
    SoundOutput* output = nullptr;
    /// Parallel to items while bound.
    std::vector<Voices> voices;
    /// Every sample buffer made by bind, each once.
    std::vector<SamplesId> buffers;
};

} // namespace vintor
