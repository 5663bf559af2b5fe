// libFuzzer entry for the RIFF reader: any bytes must either read or raise "Wave is invalid",
// and never touch memory outside the input.

#include "media/riff_wave.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vintor::RiffWave wave = vintor::readRiffWave({data, size});
        if (wave.samples.size() > size) {
            std::abort();
        }
    } catch (const std::runtime_error& error) {
        if (std::strcmp(error.what(), "Wave is invalid") != 0) {
            std::abort();
        }
    }
    return 0;
}
