#include "wave_list.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>

namespace vintor {

namespace {

/// Hundredths of a decibel per tenfold amplitude.
constexpr double gainPerDecade = 2000.0;

struct EntryTraits {
    Sound sound;
    /// The stored name: the recording is "<name>.wav", and the list is looked up by it.
    std::string_view name;
    bool looped;
    int maxPlayingCount;
};

/// The list in its fixed order. "start" is there twice on purpose: the game always finds the
/// later one, the first is touched only when all levels are set.
constexpr std::array<EntryTraits, 10> entryTraits{{
    {Sound::hit, "hit", false, 0},
    {Sound::skip, "skip", false, 0},
    {Sound::miss, "miss", false, 0},
    {Sound::start, "start", false, 1},
    {Sound::titleMusic, "begin", true, 0},
    {Sound::gameOver, "gameover", false, 1},
    {Sound::life, "life", false, 0},
    {Sound::select, "select", false, 0},
    {Sound::start, "start", false, 1},
    {Sound::levelUp, "levelup", false, 0},
}};

/// ASCII-only case folding is enough: every name of the list is plain Latin.
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::ranges::equal(a, b, {}, lower, lower);
}

} // namespace

float amplitudeOfGain(std::int32_t gain) {
    if (gain <= silentGain) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, std::min(gain, fullGain) / gainPerDecade));
}

std::vector<std::uint8_t> recordingFromResources(std::string_view fileName) {
    const QString path =
        QStringLiteral(":/recordings/") +
        QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Recording '" + std::string(fileName) + "' is missing");
    }
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

WaveList::WaveList(const WaveSource& source) {
    // Entries with the same name hold the same recording: it is read and stored once.
    std::map<std::string_view, std::shared_ptr<const RiffWave>> recordings;
    for (const EntryTraits& traits : entryTraits) {
        auto& wave = recordings[traits.name];
        if (!wave) {
            wave = std::make_shared<const RiffWave>(
                readRiffWave(source(std::string(traits.name) + ".wav")));
        }
        items.push_back({static_cast<int>(items.size()), traits.sound, std::string(traits.name),
                         traits.looped, traits.maxPlayingCount, wave, fullGain});
    }
}

WaveList::~WaveList() {
    unbind();
}

void WaveList::bind(SoundOutput& target) {
    unbind();
    output = &target;
    // One sample buffer per recording, shared by every voice of every entry that holds it.
    std::map<const RiffWave*, SamplesId> samplesOf;
    for (const WaveEntry& entry : items) {
        const auto [stored, isNew] = samplesOf.try_emplace(entry.wave.get(), 0);
        if (isNew) {
            stored->second = output->createSamples(*entry.wave);
            buffers.push_back(stored->second);
        }
        Voices& entryVoices = voices.emplace_back();
        entryVoices.samples = stored->second;
        entryVoices.own = output->createVoice(entryVoices.samples);
        output->setGain(entryVoices.own, amplitudeOfGain(entry.gain));
    }
}

void WaveList::unbind() {
    if (!output) {
        return;
    }
    // Voices first: a buffer cannot be released while a voice still holds it.
    for (const Voices& entryVoices : voices) {
        output->deleteVoice(entryVoices.own);
        for (VoiceId voice : entryVoices.pool) {
            output->deleteVoice(voice);
        }
    }
    for (SamplesId samples : buffers) {
        output->deleteSamples(samples);
    }
    voices.clear();
    buffers.clear();
    output = nullptr;
}

const WaveEntry& WaveList::entryByName(std::string_view name) const {
    const auto found = std::ranges::find_if(
        items.rbegin(), items.rend(), [&](const WaveEntry& e) { return sameName(e.name, name); });
    if (found == items.rend()) {
        throw std::runtime_error("Wave '" + std::string(name) + "' not found");
    }
    return *found;
}

const WaveEntry& WaveList::entryOf(Sound sound) const {
    // The later of two entries wins, as by name; every sound has an entry.
    return *std::ranges::find(items.rbegin(), items.rend(), sound, &WaveEntry::sound);
}

const WaveEntry& WaveList::entryAt(int index) const {
    return items.at(index);
}

int WaveList::count() const {
    return static_cast<int>(items.size());
}

bool WaveList::isPlaying() const {
    return output && output->isOpen();
}

void WaveList::startPlayback(const WaveEntry& entry) {
    if (!isPlaying()) {
        return;
    }
    if (entry.looped) {
        // A looped entry has exactly one voice: a second start rewinds it.
        output->play(voices[entry.index].own, amplitudeOfGain(entry.gain), true);
        return;
    }
    const VoiceId voice = chooseOneShotVoice(entry);
    const float amplitude = amplitudeOfGain(entry.gain);
    // A one-shot keeps the level it starts with: a silent one would be mixed to its end and
    // never heard, and would keep the mixer awake. It only cuts off the play it takes over.
    if (amplitude == 0.0f) {
        output->stop(voice);
        return;
    }
    output->play(voice, amplitude, false);
}

VoiceId WaveList::chooseOneShotVoice(const WaveEntry& entry) {
    Voices& entryVoices = voices[entry.index];
    std::vector<VoiceId>& pool = entryVoices.pool;
    const auto idle =
        std::ranges::find_if(pool, [&](VoiceId voice) { return !output->isSounding(voice); });
    if (idle != pool.end()) {
        return *idle;
    }
    const auto limit = static_cast<std::size_t>(entry.maxPlayingCount);
    if (limit == 0 || pool.size() < limit) {
        const VoiceId grown = output->createVoice(entryVoices.samples);
        if (grown != 0) {
            pool.push_back(grown);
        }
        return grown;
    }
    // At the limit the oldest play is cut off and its voice becomes the newest.
    std::ranges::rotate(pool, pool.begin() + 1);
    return pool.back();
}

void WaveList::stopPlayback(const WaveEntry& entry) {
    if (!isPlaying()) {
        return;
    }
    const Voices& entryVoices = voices[entry.index];
    output->stop(entryVoices.own);
    for (VoiceId voice : entryVoices.pool) {
        output->stop(voice);
    }
}

void WaveList::setGain(const WaveEntry& entry, std::int32_t gain) {
    items.at(entry.index).gain = gain;
    if (isPlaying()) {
        output->setGain(voices[entry.index].own, amplitudeOfGain(gain));
    }
}

int WaveList::poolSize(const WaveEntry& entry) const {
    return voices.empty() ? 0 : static_cast<int>(voices[entry.index].pool.size());
}

} // namespace vintor
