#pragma once

#include <cstdint>
#include <span>

namespace vintor::server {

/// Fills `bytes` from the system's random source, waiting for it only when it is not seeded yet;
/// throws std::system_error when it fails.
void fillRandom(std::span<std::uint8_t> bytes);

} // namespace vintor::server
