#pragma once

#include "game_variables.h"
#include "platform.h"
#include "sprite_engine.h"

#include <array>

namespace vintor {

/// The spawn timers' intervals when the program starts; every game start sets the main and extra
/// spawners' again, the late spawner keeps its own until the level calls for it.
inline constexpr int mainSpawnerStartMs = 1000;
inline constexpr int extraSpawnerStartMs = 2000;
inline constexpr int lateSpawnerStartMs = 1000;
/// How often the fair-play watchdog looks.
inline constexpr int fairPlayWatchdogMs = 100;

/// The image-list entries the sprites are made of, looked up once when the game is made.
struct GameImages {
    explicit GameImages(const Platform& platform);

    ImageFrames background;
    ImageFrames ball;
    ImageFrames bonus;
    ImageFrames shot;
    ImageFrames miss;
    /// The score popups, by hitGrade.
    std::array<ImageFrames, 3> hitPopups;
};

/// One run of the game: its variables, its sprite engine and the rules that drive them.
/// Every call comes from the window thread, one event at a time.
class Game {
public:
    explicit Game(Platform& platform);

    /// The world outside the core: sounds, cursor, timers, random draws, image entries.
    Platform& platform;
    /// The image entries the sprites are made of, looked up once.
    const GameImages images;
    /// What the rules, the overlay and the pointer share.
    GameVariables vars;
    /// Every sprite on the playfield, bottom layer first.
    SpriteEngine sprites;

    /// The full-screen background sprite, made once at start-up.
    void createBackground();

    /// The title screen the program opens on: menu in black, sound on, the title music.
    void enterTitle();

    void startGame();

    /// The window timers: main spawner, extra spawner (and about pages), late spawner,
    /// fair-play watchdog.
    void onMainSpawner();
    void onExtraSpawner();
    void onLateSpawner();
    void onFairPlayWatchdog();

    /// A shot centred on the pressed pixel (x, y).
    void fireShot(int x, int y);

    /// The sprite stage of a frame tick before drawing: moveAll with count 5, then purgeDead.
    void moveSprites();

    /// The sprite stage after clearing: every sprite on the playfield, bottom layer first.
    void drawSprites(SpriteCanvas& canvas) const;

private:
    /// A ball or bonus at a random place: x is drawn before y.
    struct Placement {
        double x = 0;
        double y = 0;
    };
    Placement randomPlacement();
    void spawnBall(double frameStep);
};

} // namespace vintor
