#include "riff_wave.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vintor {

namespace {

/// A chunk header: four-letter tag, then the 32-bit little-endian size of its body.
constexpr std::size_t chunkHeaderBytes = 8;
/// "RIFF", the size of what follows, "WAVE".
constexpr std::size_t riffHeaderBytes = 12;
/// The PCM part of the format record; longer records carry extras we do not need.
constexpr std::size_t pcmFormatBytes = 16;
/// Format tag of linear PCM.
constexpr std::uint16_t pcmFormatTag = 1;

[[noreturn]] void invalidWave() {
    throw std::runtime_error("Wave is invalid");
}

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(readU16(bytes, at)) |
           static_cast<std::uint32_t>(readU16(bytes, at + 2)) << 16;
}

bool hasTag(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
    return std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

WaveFormat readFormat(std::span<const std::uint8_t> body) {
    if (body.size() < pcmFormatBytes) {
        invalidWave();
    }
    WaveFormat format;
    format.formatTag = readU16(body, 0);
    format.channels = readU16(body, 2);
    format.samplesPerSec = readU32(body, 4);
    format.avgBytesPerSec = readU32(body, 8);
    format.blockAlign = readU16(body, 12);
    format.bitsPerSample = readU16(body, 14);
    return format;
}

/// Only what the mixer can play: PCM, 8 or 16 bits, one or two channels, a real rate.
bool isPlayable(const WaveFormat& format) {
    return format.formatTag == pcmFormatTag && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec > 0;
}

} // namespace

RiffWave readRiffWave(std::span<const std::uint8_t> file) {
    if (file.size() < riffHeaderBytes || !hasTag(file, 0, "RIFF") || !hasTag(file, 8, "WAVE")) {
        invalidWave();
    }
    // The RIFF size may claim less than the file holds (trailing bytes) or more (a cut file);
    // either way we never walk past what is really there.
    const std::size_t end = std::min<std::size_t>(file.size(), std::size_t{readU32(file, 4)} + 8);
    if (end < riffHeaderBytes) {
        invalidWave();
    }

    std::optional<WaveFormat> format;
    std::optional<std::span<const std::uint8_t>> samples;
    std::size_t at = riffHeaderBytes;
    while (end - at >= chunkHeaderBytes) {
        const std::size_t bodyBytes = readU32(file, at + 4);
        const std::size_t bodyAt = at + chunkHeaderBytes;
        if (bodyBytes > end - bodyAt) {
            invalidWave();
        }
        const auto body = file.subspan(bodyAt, bodyBytes);
        if (hasTag(file, at, "fmt ")) {
            format = readFormat(body);
        } else if (hasTag(file, at, "data")) {
            samples = body;
        }
        // Odd-sized chunks are followed by a pad byte, which a writer may leave off at the end.
        at = std::min(end, bodyAt + bodyBytes + bodyBytes % 2);
    }
    if (!format || !samples || !isPlayable(*format)) {
        invalidWave();
    }

    RiffWave wave;
    wave.format = *format;
    // A torn last frame cannot be played; only whole frames are kept.
    const std::size_t frameBytes = static_cast<std::size_t>(wave.frameBytes());
    const auto whole = samples->first(samples->size() - samples->size() % frameBytes);
    wave.samples.assign(whole.begin(), whole.end());
    return wave;
}

} // namespace vintor
