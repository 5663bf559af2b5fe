#pragma once

#include "platform.h"
#include "replay_format.h"
#include "sprite_engine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vintor {

class Game;

/// A sprite of the game's own: it reads and changes the game it belongs to.
class GameSprite : public ImageSprite {
public:
    explicit GameSprite(Game& owner) : game(owner) {}

protected:
    Game& game;
};

/// The full-screen background, under everything; it never ends.
class Background final : public ImageSprite {
public:
    /// It has no frames to step through and never moves.
    bool still() const override { return true; }
};

/// A ball: worth more the earlier it is hit, costs a life when it runs out.
class Ball final : public GameSprite {
public:
    using GameSprite::GameSprite;
    void advance(int count) override;
    void onCollision(Sprite& other) override;

    /// The game clock at the tick that first showed it; nothing while it is still invisible.
    std::optional<std::int64_t> visibleMs;
    /// A shot has scored it; it still meets the others of its pass.
    bool scored = false;
};

/// The invisible 7 x 7 box of a press; ends with a miss unless something clears shotPending.
class Shot final : public GameSprite {
public:
    using GameSprite::GameSprite;
    void advance(int count) override;
    void onCollision(Sprite& other) override;

    /// The game clock when it was pressed.
    std::int64_t pressedMs = 0;
    /// It has scored a ball; the other balls of the pass still meet it.
    bool scored = false;
};

/// The heart bonus: ten lives for a shot, gone after one heartbeat.
class HeartBonus final : public GameSprite {
public:
    using GameSprite::GameSprite;
    void advance(int count) override;
    void onCollision(Sprite& other) override;
};

/// A score or miss mark that rises one pixel a step.
class Popup final : public ImageSprite {
public:
    void advance(int count) override;
};

/// Points by hitGrade: a ball hit early is worth the most.
inline constexpr std::array<int, 3> pointsByGrade{1, 3, 5};

Background& makeBackground(Game& game);
/// A ball or bonus with its top-left corner at (x, y).
Ball& makeBall(Game& game, double x, double y, double frameStep);
HeartBonus& makeBonus(Game& game, double x, double y);
/// A shot whose centre pixel is (pressX, pressY).
Shot& makeShot(Game& game, int pressX, int pressY);

/// Shots still flying, which go on into the next game: a shot outlives the game it was fired
/// in and can still hit in the next one.
std::vector<LeftoverShot> flyingShots(const SpriteEngine& engine);
/// Puts such shots back, as a re-played game finds them at its start.
void restoreFlyingShots(Game& game, std::span<const LeftoverShot> shots);

/// The life-loss rule of a missed shot and of a ball let go; the last life ends the game.
void loseLife(Game& game, Sound sound, std::int32_t& counter);
/// A popup of `entry` with its top-left corner at (x, y).
Popup& showPopup(Game& game, const ImageFrames& entry, double x, double y);

} // namespace vintor
