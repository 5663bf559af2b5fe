#include "random.h"

namespace vintor {

namespace {

/// The multiplier and the (odd) increment of PCG's reference 64-bit generator; one fixed
/// stream is enough for us, the seed picks the place in it.
constexpr std::uint64_t multiplier = 6364136223846793005ULL;
constexpr std::uint64_t increment = 1442695040888963407ULL;

} // namespace

void Pcg32::seed(std::uint64_t seed) {
    // The reference seeding: one step from zero, add the seed, one more step.
    state = 0;
    next();
    state += seed;
    next();
}

std::uint32_t Pcg32::next() {
    const std::uint64_t old = state;
    state = old * multiplier + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((0U - rotation) & 31U));
}

int Pcg32::below(int n) {
    // Lemire: the high half of a 32 x 32-bit product is the draw; products whose low half falls
    // in the short first stretch are drawn again, so every result has the same chance.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t product = static_cast<std::uint64_t>(next()) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0U - range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(next()) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32U);
}

} // namespace vintor
