#pragma once

#include "assets.h"
#include "fair_play.h"
#include "game_constants.h"
#include "game_recorder.h"
#include "game_variables.h"
#include "platform.h"
#include "random.h"
#include "sprite_engine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vintor {

/// The pictures the sprites are made of, from the core's picture table: the window draws them
/// by the same frames the rules collide them by.
struct GameImages {
    ImageFrames background = pictures::background.frames();
    ImageFrames ball = pictures::ball.frames();
    ImageFrames bonus = pictures::bonus.frames();
    ImageFrames shot = pictures::shot.frames();
    ImageFrames miss = pictures::miss.frames();
    /// The score popups, by hitGrade.
    std::array<ImageFrames, 3> hitPopups{pictures::hitPopup1.frames(), pictures::hitPopup3.frames(),
                                         pictures::hitPopup5.frames()};
};

/// One run of the game: its variables, its sprite engine and the rules that drive them.
/// Every call comes from the window thread, one event at a time.
class Game {
public:
    explicit Game(Platform& platform);

    /// The world outside the core: sounds, cursor, timers, seeds, the clock.
    Platform& platform;
    /// The pictures the sprites are made of.
    const GameImages images;
    /// What the rules, the overlay and the pointer share.
    GameVariables vars;
    /// Every sprite on the playfield, bottom layer first.
    SpriteEngine sprites;
    /// Every random draw of a game, seeded anew by each game start.
    Pcg32 random;
    /// Whether the game under way, or the last one, is played fairly.
    FairPlay fairPlay;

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
    /// The handler of a spawn timer, for those that drive the game without window timers.
    void onSpawnTimer(SpawnTimer timer);

    /// A shot centred on the pressed pixel (x, y).
    void fireShot(int x, int y);
    /// A press on the loudspeaker: it never counts as a miss.
    void soundIconPressed();

    /// The sprite stage of a frame tick before drawing: moveAll with count 5, then purgeDead.
    void moveSprites();

    /// The sprite stage after clearing: every sprite on the playfield, bottom layer first.
    void drawSprites(SpriteCanvas& canvas) const;

    /// Whether the next frame tick would change nothing: no game is played or recorded, and no
    /// sprite would move or animate. Until something else changes the game, none would.
    bool isStill() const;
    /// Whether a firing of the spawn timer now could change anything.
    bool spawnerActs(SpawnTimer timer) const;
    /// Whether the fair-play watchdog's next look could change anything.
    bool watchdogActs() const;

    /// The record of the last game lost, from its start to its last tick; empty while a game
    /// runs, before the first and after one too long to record.
    const std::vector<std::uint8_t>& lastRecord() const { return recorder.finished(); }

private:
    /// Whether a game runs, or its record is still open: every tick and firing counts then.
    bool inPlay() const;
    /// Notes what enters the core while a game is being recorded.
    void record(ReplayEventKind kind, int x = 0, int y = 0);
    /// A spawn timer fired: recorded, and held against its schedule while a game runs.
    void spawnerFired(SpawnTimer timer, ReplayEventKind kind);
    /// Sets a spawn timer's interval, and tells the fair-play rule when it is due.
    void setSpawnInterval(SpawnTimer timer, int milliseconds);

    /// A ball or bonus at a random place: x is drawn before y.
    struct Placement {
        double x = 0;
        double y = 0;
    };
    Placement randomPlacement();
    void spawnBall(double frameStep);

    GameRecorder recorder;
};

} // namespace vintor
