#pragma once

#include <cstdint>

namespace vintor {

/// A colour as the game stores it: red in the low byte (0x00BBGGRR).
using Colour = std::uint32_t;

constexpr Colour black = 0x000000;
constexpr Colour red = 0x0000FF;
constexpr Colour white = 0xFFFFFF;

/// The game modes. Rules compare them by order ("menu while gameMode > 0", "HUD while
/// gameMode < 2"), so each name stands for exactly this number.
enum GameMode : std::int32_t {
    gmPlaying = 0,
    gmGameOver = 1,
    gmTitle = 2,
    gmAbout = 3,
};

/// Every variable that the rules, the overlay and the pointer share. All start at zero;
/// start-up and startGame give them their values.
struct GameVariables {
    std::int32_t gameMode = gmPlaying;
    std::int32_t lives = 0;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t hits = 0;
    std::int32_t misses = 0;
    std::int32_t skipped = 0;
    std::int32_t levelSpawns = 0;
    std::int32_t bonusRoll = 0;
    /// 1 from a press during play until a hit, a bonus or the sound icon clears it.
    std::int32_t shotPending = 0;
    /// 0, 1 or 2 for a 1-, 3- or 5-point hit.
    std::int32_t hitGrade = 0;
    std::int32_t soundOn = 0;
    std::int32_t soundHover = 0;
    std::int32_t aboutPage = 0;
    std::int32_t resultSent = 0;
    std::int32_t unfairPlay = 0;
    /// Where the next score or miss popup appears.
    double popupX = 0;
    double popupY = 0;
    Colour startColor = black;
    Colour aboutColor = black;
    Colour recordsColor = black;
    Colour exitColor = black;
    Colour sendColor = black;

    bool operator==(const GameVariables&) const = default;
};

} // namespace vintor
