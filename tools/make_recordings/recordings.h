// The game's recordings: what each one sounds like and the format it is stored in.
#pragma once

#include "wave_file.h"

#include <string>
#include <vector>

namespace recordings {

/// Storage format of a recording; the length follows from the size of its sample data.
struct Format {
    int channels;
    int rate;
    int bitsPerSample;
    int sampleBytes;
};

/// A silent recording of that format and length.
Recording silence(const Format& format);

struct NamedRecording {
    std::string fileName;
    Recording recording;
};

/// Every recording the game carries, each under its file name.
std::vector<NamedRecording> allRecordings();

/// The title music: a loop whose end flows straight into its start.
Recording makeTitleTune();

} // namespace recordings
