// Writes a recording as a RIFF WAVE file: linear PCM, a 16-byte "fmt " chunk, then "data".
#pragma once

#include "synth.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace recordings {

/// A finished recording: equally long channels (left first), already normalised below full scale.
struct Recording {
    int rate;
    int bitsPerSample; ///< 8 (unsigned) or 16 (signed little-endian)
    std::vector<Track> channels;
};

/// The whole file's bytes, header included.
std::vector<std::uint8_t> encodeWave(const Recording& recording);

/// Writes the file; throws std::runtime_error when it cannot.
void writeWave(const std::filesystem::path& path, const Recording& recording);

} // namespace recordings
