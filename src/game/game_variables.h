#pragma once

#include <cstdint>

namespace vintor {

/// A colour as the game stores it: red in the low byte (0x00BBGGRR).
using Colour = std::uint32_t;

constexpr Colour black = 0x000000;
constexpr Colour red = 0x0000FF;
constexpr Colour white = 0xFFFFFF;

/// The game modes. Rules compare them by order (the menu shows from gameOver on, the HUD below
/// title), so each name stands for exactly this number.
enum class GameMode : std::int32_t {
    playing = 0,
    gameOver = 1,
    title = 2,
    about = 3,
};

/// Every variable that the rules, the overlay and the pointer share. All start at zero;
/// start-up and startGame give them their values.
struct GameVariables {
    GameMode gameMode = GameMode::playing;
    std::int32_t lives = 0;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t hits = 0;
    std::int32_t misses = 0;
    std::int32_t skipped = 0;
    std::int32_t levelSpawns = 0;
    std::int32_t bonusRoll = 0;
    /// 1 from a press during play until a hit, a bonus or the sound icon clears it.
    bool shotPending = false;
    /// 0, 1 or 2 for a 1-, 3- or 5-point hit.
    std::int32_t hitGrade = 0;
    bool soundOn = false;
    bool soundHover = false;
    std::int32_t aboutPage = 0;
    bool resultSent = false;
    bool unfairPlay = false;
    /// Where the next score or miss popup appears.
    double popupX = 0;
    double popupY = 0;
    Colour startColour = black;
    Colour aboutColour = black;
    Colour recordsColour = black;
    Colour exitColour = black;
    Colour sendColour = black;

    bool operator==(const GameVariables&) const = default;
};

} // namespace vintor
