// Makes the game's recordings, RIFF WAVE files of linear PCM, in the folder given. From the
// repository root, after `cmake --build --preset release --target make_recordings`:
//
//     build/release/tools/make_recordings/make_recordings assets/recordings
//
// The sounds are synthesised from fixed note tables and seeded noise, so every run writes the
// same bytes.
#include "recordings.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return EXIT_FAILURE;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        for (const auto& [fileName, recording] : recordings::allRecordings()) {
            recordings::writeWave(folder / fileName, recording);
            std::cout << "wrote " << (folder / fileName).string() << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
