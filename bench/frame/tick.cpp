// One whole frame tick exactly as the window runs it: every sprite steps and runs its collision
// pass, the dead are purged, the sprites and the overlay are drawn and the window copies the
// frame. The scene is a busy late level in play whose balls all turn a frame every tick: the worst
// case, since in play a fast ball turns a frame every fifth tick.

#include "app/main_window.h"
#include "frame_bench.h"
#include "game/sprites.h"

#include <benchmark/benchmark.h>

namespace vintor::frame_bench {

namespace {

/// Quick clicks in a row below the balls, so none of them hits anything.
constexpr int shotCount = 6;
constexpr int shotsLeft = 60;
constexpr int shotSpacing = 100;
constexpr int shotsY = 520;
/// The bonus right of the shots and below the balls.
constexpr double bonusX = 700;
constexpr double bonusY = 480;
/// Balls, shots, popups and the bonus.
constexpr std::size_t sceneSprites = ballCount + shotCount + popupCount + 1;
/// Balls age at the late levels' pace.
constexpr double fastBall = 0.04;
/// Past the level banner, which shows only for the first spawns of a level.
constexpr int spawnsIntoLevel = 10;

/// Every sprite of the scene but the background, made afresh on demand.
class LateGameScene {
public:
    explicit LateGameScene(Game& game) : game(game) {}

    /// Lets the previous scene's sprites go (the background stays) and makes the scene again,
    /// every ball a frame further on odd ticks, so that every ball is drawn anew each tick.
    void rebuild(int tick) {
        SpriteEngine& engine = game.sprites;
        for (std::size_t i = 0; i < engine.count(); ++i) {
            if (dynamic_cast<const Background*>(&engine.at(i)) == nullptr) {
                engine.at(i).markDead();
            }
        }
        engine.purgeDead();
        for (const Placed& place : ballPlaces()) {
            makeBall(game, place.x, place.y, fastBall).framePos = place.frame + tick % 2;
        }
        for (int i = 0; i < shotCount; ++i) {
            makeShot(game, shotsLeft + i * shotSpacing, shotsY);
        }
        const std::vector<Placed> popups = popupPlaces();
        for (std::size_t i = 0; i < popups.size(); ++i) {
            showPopup(game, popupPictures[i % popupPictures.size()].frames(), popups[i].x,
                      popups[i].y);
        }
        makeBonus(game, bonusX, bonusY);
    }

    /// The background and the whole scene are still there: nothing hit, withdrew or ran out.
    bool intact() const { return game.sprites.count() == sceneSprites + 1; }

private:
    Game& game;
};

void BM_WholeTick(benchmark::State& state) {
    MainWindow form;
    showOnScreen(form);
    Game& game = form.runningGame();
    game.startGame();
    GameVariables& vars = game.vars;
    setLateGameTallies(vars);
    vars.levelSpawns = spawnsIntoLevel;
    LateGameScene scene(game);
    int tick = 0;
    for (auto _ : state) {
        // Shots end on their 12th step and popups rise, so every tick gets a freshly made scene.
        state.PauseTiming();
        scene.rebuild(tick++);
        state.ResumeTiming();
        form.frameTick();
        handlePostedEvents();
    }
    // Every tick runs the same scene, so the last one shows whether a sprite changed the game.
    if (!scene.intact()) {
        state.SkipWithError("a sprite of the scene hit, withdrew or ran out");
    }
}
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vintor::frame_bench
