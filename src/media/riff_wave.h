#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vintor {

/// The PCM format record of a recording (the first 16 bytes of its "fmt " chunk).
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

/// One recording as the mixer takes it: its format and its whole sample frames
/// (8-bit unsigned or 16-bit signed little-endian, stereo interleaved left first).
struct RiffWave {
    WaveFormat format;
    std::vector<std::uint8_t> samples;

    /// Bytes of one sample frame, all channels.
    int frameBytes() const { return format.channels * format.bitsPerSample / 8; }
};

/// Reads a RIFF WAVE file held in memory. Anything that is not linear PCM of 8 or 16 bits
/// in mono or stereo, or whose chunks do not fit the file, throws std::runtime_error
/// "Wave is invalid"; nothing outside `file` is ever read.
RiffWave readRiffWave(std::span<const std::uint8_t> file);

} // namespace vintor
