#include "game/random.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

// Catches any change to the generator or its bounded draw: every stored record replays only
// while seed 42 still gives exactly these numbers.
TEST(Pcg32, SeedFortyTwoGivesTheKnownSequence) {
    Pcg32 generator;
    generator.seed(42);
    const std::array<std::uint32_t, 4> raw{generator.next(), generator.next(), generator.next(),
                                           generator.next()};
    EXPECT_EQ(raw, (std::array<std::uint32_t, 4>{0xc2f57bd6, 0x6b07c4a9, 0x72b7b29b, 0x44215383}));
    generator.seed(42);
    std::vector<int> draws;
    for (int n : {150, 680, 380, 680, 380, 1}) {
        draws.push_back(generator.below(n));
    }
    EXPECT_EQ(draws, (std::vector<int>{114, 284, 170, 180, 364, 0}));
}

// Catches a bounded draw that leaves its range or favours part of it (a plain modulo would
// favour the low values of a range that does not divide 2^32).
TEST(Pcg32, DrawsBelowNCoverTheRangeEvenly) {
    Pcg32 generator;
    generator.seed(7);
    constexpr int range = 3;
    constexpr int drawsMade = 30000;
    std::array<int, range> seen{};
    for (int draw = 0; draw < drawsMade; ++draw) {
        const int value = generator.below(range);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, range);
        ++seen[static_cast<std::size_t>(value)];
    }
    for (int count : seen) {
        EXPECT_NEAR(count, drawsMade / range, drawsMade / 50);
    }
}

} // namespace
} // namespace vintor
