#pragma once

#include "game/game.h"

#include <QPoint>
#include <QRegion>

namespace vintor {

/// A game the playfield shows: the window's own, or one played back from a record. Whichever
/// shows takes the field's presses and pointer moves, the window's game timers and the frames;
/// the other stands still meanwhile.
class ShownGame {
public:
    /// A press at a field pixel.
    virtual void onPress(QPoint at) = 0;
    /// The pointer moved to a field pixel.
    virtual void onPointerMove(QPoint at) = 0;
    /// One of the window's game timers ran out: it stands for `handler` of the window's game.
    virtual void onGameTimer(void (Game::*handler)()) = 0;
    /// Plays on by a frame and composes it; the field pixels it changed.
    virtual QRegion nextFrame(int frameRate) = 0;

protected:
    ~ShownGame() = default;
};

} // namespace vintor
