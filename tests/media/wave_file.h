#pragma once

// Builds RIFF WAVE files in memory, whole or deliberately broken.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::test {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    std::string tag;
    Bytes body;
};

inline void appendU16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void appendU32(Bytes& bytes, std::uint32_t value) {
    appendU16(bytes, static_cast<std::uint16_t>(value));
    appendU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

inline void appendTag(Bytes& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

/// A 16-byte PCM format record (or any other tag, for files that must be refused).
inline Bytes formatRecord(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                          std::uint16_t formatTag = 1) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes body;
    appendU16(body, formatTag);
    appendU16(body, channels);
    appendU32(body, rate);
    appendU32(body, rate * blockAlign);
    appendU16(body, blockAlign);
    appendU16(body, bits);
    return body;
}

/// "RIFF", size, `form`, then the chunks, each odd-sized one followed by its pad byte.
inline Bytes riffFile(const std::vector<Chunk>& chunks, std::string_view form = "WAVE") {
    Bytes content;
    appendTag(content, form);
    for (const Chunk& chunk : chunks) {
        appendTag(content, chunk.tag);
        appendU32(content, static_cast<std::uint32_t>(chunk.body.size()));
        content.insert(content.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 != 0) {
            content.push_back(0);
        }
    }
    Bytes file;
    appendTag(file, "RIFF");
    appendU32(file, static_cast<std::uint32_t>(content.size()));
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

inline Bytes pcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     Bytes samples) {
    return riffFile({{"fmt ", formatRecord(channels, rate, bits)}, {"data", std::move(samples)}});
}

/// 16-bit stereo at `rate` whose frame i holds first + i on both channels: every position of
/// the recording can be told apart in a mix.
inline Bytes stereoRamp(int frames, std::int16_t first, std::uint32_t rate = 44100) {
    Bytes samples;
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<std::uint16_t>(first + i);
        appendU16(samples, value);
        appendU16(samples, value);
    }
    return pcmWave(2, rate, 16, std::move(samples));
}

} // namespace vintor::test
