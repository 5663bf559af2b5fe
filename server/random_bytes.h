#pragma once

#include <cstdint>
#include <span>

namespace vintor::server {

/// Fills `bytes` from a cryptographically strong generator seeded by the system; throws
/// std::runtime_error when it fails.
void fillRandom(std::span<std::uint8_t> bytes);

} // namespace vintor::server
