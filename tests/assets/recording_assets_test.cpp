// The recordings the game carries: canonical PCM WAVE files of the right formats, audible,
// unclipped, click-free at both ends, and a title loop that joins without a step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path recordingsDir = VINTOR_RECORDINGS_DIR;

/// RIFF header, 16-byte "fmt " chunk and "data" chunk header of a plain PCM file.
constexpr std::size_t headerSize = 44;
/// Quietest whole-file RMS, as a fraction of full scale, that still counts as clearly audible.
constexpr double audibleRms = 0.05;
/// Largest first or last sample, as a fraction of full scale, that does not click.
constexpr double clickFreeEdge = 0.01;
/// The title loop's ordinary sample-to-sample change is its median one.
constexpr double ordinaryShare = 0.5;

struct ExpectedRecording {
    const char* fileName;
    int channels;
    int rate;
    int bitsPerSample;
    std::uint32_t dataBytes;
};

constexpr ExpectedRecording expectedRecordings[] = {
    {"hit.wav", 1, 22050, 8, 554},        {"skip.wav", 1, 22050, 8, 816},
    {"miss.wav", 1, 22050, 8, 4370},      {"start.wav", 1, 11025, 8, 26280},
    {"begin.wav", 1, 22050, 16, 1290470}, {"gameover.wav", 2, 44100, 16, 816412},
    {"life.wav", 2, 22050, 16, 93152},    {"select.wav", 1, 44100, 16, 5228},
    {"levelup.wav", 1, 22050, 16, 49234},
};

/// Names the case by its file in test output.
void PrintTo(const ExpectedRecording& recording, std::ostream* out) {
    *out << recording.fileName;
}

std::vector<std::uint8_t> readFile(const std::string& fileName) {
    std::ifstream file(recordingsDir / fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes.at(offset + static_cast<std::size_t>(i));
    }
    return value;
}

std::string tagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4)};
}

/// The stored sample values after the header, centred on zero, channels interleaved.
std::vector<int> storedSamples(const std::vector<std::uint8_t>& file, int bitsPerSample) {
    std::vector<int> samples;
    if (bitsPerSample == 8) {
        for (std::size_t i = headerSize; i < file.size(); ++i) {
            samples.push_back(int(file[i]) - 128);
        }
    } else {
        for (std::size_t i = headerSize; i + 1 < file.size(); i += 2) {
            samples.push_back(static_cast<std::int16_t>(littleEndian(file, i, 2)));
        }
    }
    return samples;
}

/// Magnitude of full scale: the most negative value a sample can hold.
double fullScale(int bitsPerSample) {
    return std::ldexp(1.0, bitsPerSample - 1);
}

class RecordingFileTest : public ::testing::TestWithParam<ExpectedRecording> {
protected:
    void SetUp() override {
        file = readFile(GetParam().fileName);
        ASSERT_GE(file.size(), headerSize) << GetParam().fileName << " is missing or truncated";
        samples = storedSamples(file, GetParam().bitsPerSample);
    }

    std::vector<std::uint8_t> file;
    std::vector<int> samples;
};

// Catches a wrong format field, a stray chunk, or a recording of the wrong length.
TEST_P(RecordingFileTest, IsPlainPcmWaveOfItsFormatAndLength) {
    const ExpectedRecording& expected = GetParam();
    const std::uint32_t blockAlign = std::uint32_t(expected.channels * expected.bitsPerSample / 8);
    EXPECT_EQ(tagAt(file, 0), "RIFF");
    EXPECT_EQ(littleEndian(file, 4, 4), file.size() - 8);
    EXPECT_EQ(tagAt(file, 8), "WAVE");
    EXPECT_EQ(tagAt(file, 12), "fmt ");
    EXPECT_EQ(littleEndian(file, 16, 4), 16u);
    EXPECT_EQ(littleEndian(file, 20, 2), 1u) << "format tag of linear PCM";
    EXPECT_EQ(littleEndian(file, 22, 2), std::uint32_t(expected.channels));
    EXPECT_EQ(littleEndian(file, 24, 4), std::uint32_t(expected.rate));
    EXPECT_EQ(littleEndian(file, 28, 4), std::uint32_t(expected.rate) * blockAlign);
    EXPECT_EQ(littleEndian(file, 32, 2), blockAlign);
    EXPECT_EQ(littleEndian(file, 34, 2), std::uint32_t(expected.bitsPerSample));
    EXPECT_EQ(tagAt(file, 36), "data");
    EXPECT_EQ(littleEndian(file, 40, 4), expected.dataBytes);
    EXPECT_EQ(file.size(), expected.dataBytes + headerSize);
}

// Catches a silent or near-silent recording, and one pushed into clipping when normalised.
TEST_P(RecordingFileTest, IsAudibleWithoutClipping) {
    const double scale = fullScale(GetParam().bitsPerSample);
    double sumOfSquares = 0.0;
    for (int sample : samples) {
        sumOfSquares += (sample / scale) * (sample / scale);
    }
    EXPECT_GT(std::sqrt(sumOfSquares / double(samples.size())), audibleRms);
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GT(*lowest, -scale);
    EXPECT_LT(*highest, scale - 1);
}

// Catches a sound that starts or stops abruptly instead of fading in and out of silence.
TEST_P(RecordingFileTest, StartsAndEndsInSilence) {
    const double scale = fullScale(GetParam().bitsPerSample);
    const auto channels = static_cast<std::size_t>(GetParam().channels);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        EXPECT_LE(std::abs(samples[channel]) / scale, clickFreeEdge);
        EXPECT_LE(std::abs(samples[samples.size() - channels + channel]) / scale, clickFreeEdge);
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordingFileTest, ::testing::ValuesIn(expectedRecordings),
                         [](const auto& info) {
                             const std::string name = info.param.fileName;
                             return name.substr(0, name.find('.'));
                         });

/// The value below which the given share of the magnitudes lies.
double quantile(std::vector<double> magnitudes, double share) {
    const auto rank = static_cast<std::ptrdiff_t>(share * double(magnitudes.size() - 1));
    std::nth_element(magnitudes.begin(), magnitudes.begin() + rank, magnitudes.end());
    return magnitudes[static_cast<std::size_t>(rank)];
}

// Catches a click where the title music wraps from its last sample back to its first: the
// step across the seam, and the change of slope there, must look like any other in the tune.
TEST(TitleLoopTest, SeamStepsNoFurtherThanTheTuneItself) {
    const std::vector<int> tune = storedSamples(readFile("begin.wav"), 16);
    ASSERT_GT(tune.size(), 3u);
    std::vector<double> steps;
    std::vector<double> bends;
    for (std::size_t i = 2; i < tune.size(); ++i) {
        steps.push_back(std::abs(tune[i] - tune[i - 1]));
        bends.push_back(std::abs(tune[i] - 2 * tune[i - 1] + tune[i - 2]));
    }
    const int last = tune[tune.size() - 1];
    const int beforeLast = tune[tune.size() - 2];
    EXPECT_LE(std::abs(tune[0] - last), quantile(steps, ordinaryShare));
    EXPECT_LE(std::abs(tune[0] - 2 * last + beforeLast), quantile(bends, ordinaryShare));
    EXPECT_LE(std::abs(tune[1] - 2 * tune[0] + last), quantile(bends, ordinaryShare));
}

} // namespace
