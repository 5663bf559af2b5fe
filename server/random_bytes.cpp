#include "random_bytes.h"

#include <climits>
#include <openssl/rand.h>
#include <stdexcept>

namespace vintor::server {

void fillRandom(std::span<std::uint8_t> bytes) {
    // OpenSSL's generator is seeded by the system and kept per thread: a token costs no system
    // call, where asking the kernel for each cost one for every result stored.
    if (bytes.size() > INT_MAX || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the random number generator failed");
    }
}

} // namespace vintor::server
