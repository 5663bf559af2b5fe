#include "media/riff_wave.h"
#include "wave_file.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vintor {
namespace {

using test::Bytes;
using test::Chunk;
using test::formatRecord;
using test::pcmWave;
using test::riffFile;

/// Expects `file` to be refused with exactly the reader's own message.
void expectInvalid(const Bytes& file) {
    try {
        readRiffWave(file);
        ADD_FAILURE() << "accepted a broken file of " << file.size() << " bytes";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Wave is invalid");
    }
}

Bytes withU32At(Bytes file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return file;
}

const Bytes someSamples{1, 2, 3, 4, 5, 6, 7, 8};

// A plain file must come back with its format record and its samples byte for byte.
TEST(RiffWave, ReadsFormatAndSamplesOfAPlainFile) {
    const RiffWave wave = readRiffWave(pcmWave(2, 22050, 16, someSamples));
    EXPECT_EQ(wave.format.formatTag, 1);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 22050u);
    EXPECT_EQ(wave.format.avgBytesPerSec, 88200u);
    EXPECT_EQ(wave.format.blockAlign, 4);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(wave.samples, someSamples);
}

struct AcceptedCase {
    const char* what;
    Bytes file;
    Bytes samples;
};

// Files that are odd but sound: a walk that ignores pads, unknown chunks or longer format
// records would lose them or read the wrong bytes as samples.
TEST(RiffWave, AcceptsUnusualButSoundFiles) {
    const Bytes odd{9, 8, 7};
    const Bytes mono8 = formatRecord(1, 11025, 8);
    Bytes longFormat = mono8;
    longFormat.insert(longFormat.end(), {0, 0}); // cbSize of a WAVEFORMATEX
    Bytes noFinalPad = riffFile({{"fmt ", mono8}, {"data", odd}});
    noFinalPad.pop_back();

    const AcceptedCase cases[] = {
        {"odd unknown chunk before fmt",
         riffFile({{"LIST", odd}, {"fmt ", mono8}, {"data", someSamples}}), someSamples},
        {"unknown chunk between fmt and data",
         riffFile({{"fmt ", mono8}, {"junk", odd}, {"data", someSamples}}), someSamples},
        {"data before fmt", riffFile({{"data", someSamples}, {"fmt ", mono8}}), someSamples},
        {"18-byte format record", riffFile({{"fmt ", longFormat}, {"data", someSamples}}),
         someSamples},
        {"odd data at the end, pad byte left off", noFinalPad, odd},
        {"empty data", pcmWave(1, 11025, 8, {}), {}},
        {"torn last 16-bit stereo frame dropped",
         pcmWave(2, 44100, 16, {1, 2, 3, 4, 5, 6, 7}),
         {1, 2, 3, 4}},
    };
    for (const AcceptedCase& accepted : cases) {
        SCOPED_TRACE(accepted.what);
        EXPECT_EQ(readRiffWave(accepted.file).samples, accepted.samples);
    }
}

struct RefusedCase {
    const char* what;
    Bytes file;
};

// Each of these must be refused before a single byte outside the file is read (run under the
// address sanitizer) and before the mixer is handed a format it cannot play.
TEST(RiffWave, RefusesBrokenAndUnplayableFiles) {
    const Bytes good = pcmWave(1, 22050, 8, someSamples);
    Bytes notRiff = good;
    notRiff[3] = 'X';
    Bytes notWave = good;
    notWave[8] = 'A';
    Bytes shortFormat = formatRecord(1, 22050, 8);
    shortFormat.resize(14);
    constexpr std::size_t dataSizeAt = 40;

    const RefusedCase cases[] = {
        {"empty file", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 11)},
        {"RIFX instead of RIFF", notRiff},
        {"RIFF size too small to hold its form", withU32At(good, 4, 1)},
        {"form is not WAVE", notWave},
        {"no chunks at all", riffFile({})},
        {"no format record", riffFile({{"data", someSamples}})},
        {"no samples", riffFile({{"fmt ", formatRecord(1, 22050, 8)}})},
        {"format record too short", riffFile({{"fmt ", shortFormat}, {"data", someSamples}})},
        {"data size one past the end", withU32At(good, dataSizeAt, someSamples.size() + 1)},
        {"data size at the 32-bit limit", withU32At(good, dataSizeAt, 0xFFFFFFFF)},
        {"format size at the 32-bit limit", withU32At(good, 16, 0xFFFFFFFF)},
        {"float samples",
         riffFile({{"fmt ", formatRecord(1, 22050, 32, 3)}, {"data", someSamples}})},
        {"compressed samples",
         riffFile({{"fmt ", formatRecord(1, 22050, 4, 2)}, {"data", someSamples}})},
        {"24-bit samples", pcmWave(1, 22050, 24, someSamples)},
        {"three channels", pcmWave(3, 22050, 16, someSamples)},
        {"no channels", pcmWave(0, 22050, 16, someSamples)},
        {"rate of zero", pcmWave(1, 0, 16, someSamples)},
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.what);
        expectInvalid(refused.file);
    }
}

// A file cut anywhere is a file whose chunks no longer fit: every cut must be refused cleanly.
TEST(RiffWave, RefusesTheFileCutAtEveryLength) {
    const Bytes good = riffFile(
        {{"LIST", {1, 2, 3}}, {"fmt ", formatRecord(2, 44100, 16)}, {"data", someSamples}});
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        expectInvalid(Bytes(good.begin(), good.begin() + static_cast<long>(length)));
    }
}

// Any single damaged byte either still reads or gives the reader's own error; never a crash,
// a read past the buffer or some other exception.
TEST(RiffWave, SurvivesEverySingleDamagedByte) {
    const Bytes good = riffFile(
        {{"LIST", {1, 2, 3}}, {"fmt ", formatRecord(2, 44100, 16)}, {"data", someSamples}});
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const std::uint8_t damage :
             {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " set to " << int{damage});
            Bytes damaged = good;
            damaged[at] = damage;
            try {
                const RiffWave wave = readRiffWave(damaged);
                EXPECT_LE(wave.samples.size(), someSamples.size());
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Wave is invalid");
            }
        }
    }
}

} // namespace
} // namespace vintor
