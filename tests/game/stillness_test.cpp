#include "fake_platform.h"
#include "game/game.h"
#include "game/sprites.h"
#include "support/case_names.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <typeindex>
#include <vector>

namespace vintor::test {
namespace {

/// The game's last life lost by a ball let go, and the tick that ends its record.
void loseTheGame(Game& game) {
    game.vars.lives = 1;
    loseLife(game, Sound::skip, game.vars.skipped);
    game.moveSprites();
}

/// Everything a tick or a timer could change: the variables, each sprite, what was asked of the
/// world. The spawn timer's pointer shape outside play is left out: it is the one already shown.
struct GameState {
    struct SpriteState {
        std::type_index kind;
        double x;
        double y;
        double framePos;
        double frameStep;
        bool dead;
        bool operator==(const SpriteState&) const = default;
    };
    GameVariables vars;
    std::vector<SpriteState> sprites;
    std::vector<std::string> requests;
    bool operator==(const GameState&) const = default;
};

GameState stateOf(const Game& game, const FakePlatform& platform) {
    GameState state{game.vars, {}, platform.log};
    std::erase(state.requests, "cursor Arrow");
    for (std::size_t i = 0; i < game.sprites.count(); ++i) {
        const auto& sprite = static_cast<const ImageSprite&>(game.sprites.at(i));
        state.sprites.push_back(
            {typeid(sprite), sprite.x, sprite.y, sprite.framePos, sprite.frameStep, sprite.dead()});
    }
    return state;
}

struct StillnessCase {
    const char* screen;
    std::function<void(Game&)> setUp;
    bool still;
    /// Main, extra and late spawner.
    std::array<bool, 3> spawnersAct;
    bool watchdogActs;
};

void PrintTo(const StillnessCase& c, std::ostream* os) {
    *os << c.screen;
}

const StillnessCase stillnessCases[] = {
    {"the title", [](Game&) {}, true, {false, false, false}, false},
    {"the about pages",
     [](Game& game) { game.vars.gameMode = GameMode::about; },
     true,
     {false, true, false},
     false},
    {"a popup rising on the title",
     [](Game& game) { showPopup(game, game.images.miss, 100, 100); },
     false,
     {false, false, false},
     false},
    {"play", [](Game& game) { game.startGame(); }, false, {true, true, true}, true},
    {"a game lost",
     [](Game& game) {
         game.startGame();
         loseTheGame(game);
     },
     true,
     {false, false, false},
     false},
    {"a long game lost, whose about pages turn faster",
     [](Game& game) {
         game.startGame();
         game.vars.level = 11;
         loseTheGame(game);
     },
     true,
     {false, true, false},
     false},
    {"a game lost with a shot still flying",
     [](Game& game) {
         game.startGame();
         game.fireShot(400, 500);
         loseTheGame(game);
     },
     false,
     {false, false, false},
     false},
    {"a game lost after a stall the watchdog has not yet shown",
     [](Game& game) {
         game.startGame();
         game.fairPlay.check(game.platform.clockMs() + 10 * longestStallMs);
         loseTheGame(game);
     },
     true,
     {false, false, false},
     true},
};

class Stillness : public ::testing::TestWithParam<StillnessCase> {
protected:
    Stillness() {
        game.createBackground();
        game.enterTitle();
        GetParam().setUp(game);
        platform.log.clear();
    }

    FakePlatform platform;
    Game game{platform};
};

// Catches a screen that stops ticking while a sprite would still move or animate, or a game
// still played or recorded, and one that keeps ticking for nothing.
TEST_P(Stillness, TheGameIsStillExactlyWhenATickWouldChangeNothing) {
    EXPECT_EQ(game.isStill(), GetParam().still);
    if (game.isStill()) {
        const GameState before = stateOf(game, platform);
        game.moveSprites();
        EXPECT_EQ(stateOf(game, platform), before);
    }
}

// Catches a window timer stopped while its firing would still change the game (the about pages
// would stand, a breach would never show), or one that keeps waking the window for nothing.
TEST_P(Stillness, ATimerActsExactlyWhenItsFiringCouldChangeTheGame) {
    const std::array spawners{SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late};
    for (std::size_t i = 0; i < spawners.size(); ++i) {
        EXPECT_EQ(game.spawnerActs(spawners[i]), GetParam().spawnersAct[i]) << "spawner " << i;
    }
    EXPECT_EQ(game.watchdogActs(), GetParam().watchdogActs);

    const GameState before = stateOf(game, platform);
    for (const SpawnTimer timer : spawners) {
        if (!game.spawnerActs(timer)) {
            game.onSpawnTimer(timer);
        }
    }
    if (!game.watchdogActs()) {
        game.onFairPlayWatchdog();
    }
    EXPECT_EQ(stateOf(game, platform), before);
}

INSTANTIATE_TEST_SUITE_P(Screens, Stillness, ::testing::ValuesIn(stillnessCases),
                         [](const auto& info) { return caseName(info.param.screen); });

} // namespace
} // namespace vintor::test
