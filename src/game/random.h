#pragma once

#include <cstdint>

namespace vintor {

/// The game's random generator: PCG32 (XSH RR) with Lemire's bounded draw. We define both here
/// rather than take the standard library's distributions, whose results differ from one library
/// to the next, so that a game recorded by one build plays out the same in any other.
class Pcg32 {
public:
    /// Starts the sequence that `seed` names; every game starts one.
    void seed(std::uint64_t seed);

    std::uint32_t next();

    /// A uniform integer in 0..n-1, for n >= 1.
    int below(int n);

    bool operator==(const Pcg32&) const = default;

private:
    std::uint64_t state = 0;
};

} // namespace vintor
