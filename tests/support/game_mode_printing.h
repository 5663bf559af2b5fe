#pragma once

#include "game/game_variables.h"

#include <ostream>

namespace vintor {

/// Prints a mode by its name, so that a test run once per mode names the mode that failed.
/// GoogleTest finds it through the mode's own namespace, for values and for case names. Every
/// test file that prints a mode includes it: the linker keeps one printer per type, and one
/// made without this would dump bytes for the whole executable.
inline void PrintTo(GameMode mode, std::ostream* out) {
    switch (mode) {
    case GameMode::playing:
        *out << "playing";
        return;
    case GameMode::gameOver:
        *out << "gameOver";
        return;
    case GameMode::title:
        *out << "title";
        return;
    case GameMode::about:
        *out << "about";
        return;
    }
    *out << "mode" << static_cast<int>(mode);
}

} // namespace vintor
