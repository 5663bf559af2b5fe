/*
 * Builds the complete file in memory, then writes it in one go. Small helpers append tags,
 * integers and samples to one byte vector, so the order of the calls is the file layout. Sizes are
 * worked out from the recording before the first byte, because the header precedes the samples it
 * describes.
 */
#include "wave_file.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace recordings {

namespace {

/// Format tag of linear PCM.
constexpr std::uint16_t pcmFormat = 1;
/// Size of the "fmt " chunk's body for plain PCM.
constexpr std::uint32_t formatChunkSize = 16;
/// Bytes of the RIFF form type, the "fmt " chunk with its header, and the "data" chunk header.
constexpr std::uint32_t headerBytesAfterRiffSize = 4 + 8 + formatChunkSize + 8;
/// 8-bit samples are unsigned, centred here.
constexpr int unsignedSilence = 128;
/// Largest magnitudes of 8-bit and 16-bit samples.
constexpr double eightBitScale = 127.0;
constexpr double sixteenBitScale = 32767.0;

void appendTag(std::vector<std::uint8_t>& bytes, std::string_view tag) {
    for (char letter : tag) {
        bytes.push_back(static_cast<std::uint8_t>(letter));
    }
}

// Lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Samples must lie within ±1, as nothing is clamped. In 8 bits, -1, 0 and 1 become 1, 128 and 255,
// but 1.01 would give 256 and wrap to 0. Any depth other than 8 is written as two bytes.
void appendSample(std::vector<std::uint8_t>& bytes, double sample, int bitsPerSample) {
    if (bitsPerSample == 8) {
        bytes.push_back(
            static_cast<std::uint8_t>(unsignedSilence + std::lround(sample * eightBitScale)));
    } else {
        const auto value = static_cast<std::int16_t>(std::lround(sample * sixteenBitScale));
        appendLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
    }
}

} // namespace

std::vector<std::uint8_t> encodeWave(const Recording& recording) {
    const auto channelCount = static_cast<std::uint32_t>(recording.channels.size());
    // The first channel sets the length, so there must be at least one channel and none may be
    // shorter than it.
    const auto frames = static_cast<std::uint32_t>(recording.channels.front().size());
    const auto bytesPerSample = static_cast<std::uint32_t>(recording.bitsPerSample / 8);
    const std::uint32_t blockAlign = channelCount * bytesPerSample;
    const std::uint32_t dataSize = frames * blockAlign;

    std::vector<std::uint8_t> bytes;
    appendTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 1290470 data bytes give 1290506 here
    // and a file of 1290514.
    appendLittleEndian(bytes, headerBytesAfterRiffSize + dataSize, 4);
    appendTag(bytes, "WAVE");
    appendTag(bytes, "fmt ");
    appendLittleEndian(bytes, formatChunkSize, 4);
    appendLittleEndian(bytes, pcmFormat, 2);
    appendLittleEndian(bytes, channelCount, 2);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(recording.rate), 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(recording.rate) * blockAlign, 4);
    appendLittleEndian(bytes, blockAlign, 2);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(recording.bitsPerSample), 2);
    appendTag(bytes, "data");
    appendLittleEndian(bytes, dataSize, 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        // Channels are interleaved, one sample of each per frame.
        for (const Track& channel : recording.channels) {
            appendSample(bytes, channel[frame], recording.bitsPerSample);
        }
    }
    return bytes;
}

void writeWave(const std::filesystem::path& path, const Recording& recording) {
    const std::vector<std::uint8_t> bytes = encodeWave(recording);
    // Opening truncates an existing file, so encoding comes first. The check after the write also
    // catches a failed open, because the stream stays in its failed state.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace recordings
