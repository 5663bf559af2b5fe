#pragma once

#include "support/played_game.h"

#include <array>

namespace vintor::bench {

/// The players whose games the record benchmarks measure, from a beginner to one who never tires.
struct Player {
    const char* name;
    test::PlayStyle style;
};

inline const std::array players{
    Player{"beginner", {.seed = 101, .shootUntilLevel = 2, .missEveryMs = 3000}},
    Player{"average", {.seed = 102, .shootUntilLevel = 6, .takeBonuses = true}},
    Player{"strong", {.seed = 103, .shootUntilLevel = 12, .takeBonuses = true}},
    Player{"tireless", {.seed = 104, .shootUntilLevel = 31, .takeBonuses = true}},
};

} // namespace vintor::bench
