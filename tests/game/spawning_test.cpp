#include "game_fixture.h"

#include <ostream>
#include <string>

namespace vintor::test {
namespace {

using Log = std::vector<std::string>;

class SpawningTest : public GameFixture {
protected:
    std::vector<double> ballSteps() const {
        std::vector<double> steps;
        for (const TEnemy* ball : all<TEnemy>()) {
            steps.push_back(ball->frameStep);
        }
        return steps;
    }
};

// Catches a step out of order (the pause must fall between the two sounds) or a counter that
// carries over from the game before.
TEST_F(SpawningTest, StartGameResetsEverythingInASecondGame) {
    GameVariables& v = vars();
    v = GameVariables{.gameMode = gmGameOver,
                      .lives = 0,
                      .score = 77,
                      .level = 12,
                      .hits = 30,
                      .misses = 9,
                      .skipped = 8,
                      .levelSpawns = 7,
                      .bonusRoll = 25,
                      .shotPending = 1,
                      .resultSent = 1,
                      .unfairPlay = 1,
                      .startColor = red,
                      .aboutColor = red,
                      .recordsColor = red,
                      .exitColor = red,
                      .sendColor = red};
    game.StartGame();
    EXPECT_EQ(platform.log, (Log{"stop begin", "play select", "block 100", "play start",
                                 "interval tmr1 1000", "interval tmr2 2000", "cursor CrossHair"}));
    EXPECT_EQ(v.gameMode, gmPlaying);
    EXPECT_EQ(v.lives, 20);
    EXPECT_EQ(v.level, 1);
    for (int counter :
         {v.score, v.hits, v.misses, v.skipped, v.levelSpawns, v.shotPending, v.unfairPlay}) {
        EXPECT_EQ(counter, 0);
    }
    EXPECT_EQ(v.bonusRoll, 25);
    EXPECT_EQ(v.resultSent, 1);
    for (Colour colour : {v.startColor, v.aboutColor, v.exitColor}) {
        EXPECT_EQ(colour, white);
    }
    EXPECT_EQ(v.recordsColor, red);
    EXPECT_EQ(v.sendColor, red);
}

struct CursorCase {
    GameMode mode;
    Log log;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

class MainSpawnerCursor : public GameFixture, public ::testing::WithParamInterface<CursorCase> {};

// Catches a main spawner that spawns outside play or sets the wrong pointer shape.
TEST_P(MainSpawnerCursor, FollowsTheMode) {
    vars().gameMode = GetParam().mode;
    vars().level = 30;
    const std::size_t before = game.engine().count();
    game.tmr1Timer();
    EXPECT_EQ(platform.log, GetParam().log);
    EXPECT_EQ(game.engine().count() > before, GetParam().mode == gmPlaying);
}

INSTANTIATE_TEST_SUITE_P(Modes, MainSpawnerCursor,
                         ::testing::Values(CursorCase{gmPlaying, {"cursor CrossHair"}},
                                           CursorCase{gmGameOver, {"cursor Arrow"}},
                                           CursorCase{gmTitle, {"cursor Arrow"}},
                                           CursorCase{gmAbout, {"cursor Arrow"}}));

// Catches a level that lasts the wrong number of main spawns, a wrong interval at level-up,
// or main-spawner balls that turn fast at the wrong level.
TEST_F(SpawningTest, LevelsLastTwiceTheLevelPlusTwentyMainSpawns) {
    constexpr int lastLevel = 12;
    for (int level = 1; level < lastLevel; ++level) {
        const double expectedStep = level < 10 ? 0.03 : 0.04;
        for (int spawn = 1; spawn <= 2 * level + 20; ++spawn) {
            ASSERT_EQ(vars().level, level) << "spawn " << spawn;
            platform.log.clear();
            game.tmr1Timer();
            ASSERT_EQ(all<TEnemy>().back()->frameStep, expectedStep);
        }
        const int next = level + 1;
        const int interval = next < 8 ? 1100 - 100 * next : 400;
        EXPECT_EQ(vars().level, next);
        EXPECT_EQ(vars().levelSpawns, 0);
        EXPECT_EQ(platform.log, (Log{"cursor CrossHair", "play levelup",
                                     "interval tmr1 " + std::to_string(interval)}));
    }
}

// Catches the bonus drawn before the ball, placements drawn y first, or wrong ranges.
TEST_F(SpawningTest, BonusRollOf25BringsABallThenABonus) {
    platform.scriptedRandoms = {25, 679, 0, 0, 379};
    game.tmr1Timer();
    EXPECT_EQ(platform.draws, (std::vector<int>{150, 680, 380, 680, 380}));
    const auto balls = all<TEnemy>();
    const auto bonuses = all<TLife>();
    ASSERT_EQ(balls.size(), 1u);
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(balls[0]->x, 699);
    EXPECT_EQ(balls[0]->y, 10);
    EXPECT_EQ(bonuses[0]->x, 20);
    EXPECT_EQ(bonuses[0]->y, 389);
    EXPECT_EQ(&game.engine().at(game.engine().count() - 1), bonuses[0]);
    EXPECT_EQ(vars().bonusRoll, 25);
}

struct SpawnCase {
    const char* name;
    void (Game::*timer)();
    int level;
    GameMode mode;
    std::vector<double> ballSteps;
    Log log;
};

void PrintTo(const SpawnCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtraSpawners : public SpawningTest, public ::testing::WithParamInterface<SpawnCase> {};

// Catches a spawner joining at the wrong level, balls of the wrong speed, spawning outside play,
// or a tmr2 interval that depends on the mode.
TEST_P(ExtraSpawners, FollowTheLevelTable) {
    const SpawnCase& c = GetParam();
    vars().level = c.level;
    vars().gameMode = c.mode;
    (game.*c.timer)();
    EXPECT_EQ(ballSteps(), c.ballSteps);
    EXPECT_EQ(platform.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ExtraSpawners,
    ::testing::Values(
        SpawnCase{"tmr2Level1", &Game::tmr2Timer, 1, gmPlaying, {}, {}},
        SpawnCase{"tmr2Level2", &Game::tmr2Timer, 2, gmPlaying, {0.03}, {}},
        SpawnCase{"tmr2Level10", &Game::tmr2Timer, 10, gmPlaying, {0.03}, {}},
        SpawnCase{"tmr2Level11", &Game::tmr2Timer, 11, gmPlaying, {0.03}, {"interval tmr2 1000"}},
        SpawnCase{"tmr2Level15", &Game::tmr2Timer, 15, gmPlaying, {0.04}, {"interval tmr2 1000"}},
        SpawnCase{
            "tmr2Level17", &Game::tmr2Timer, 17, gmPlaying, {0.04, 0.03}, {"interval tmr2 1000"}},
        SpawnCase{
            "tmr2Level25", &Game::tmr2Timer, 25, gmPlaying, {0.04, 0.03}, {"interval tmr2 1000"}},
        SpawnCase{
            "tmr2Level26", &Game::tmr2Timer, 26, gmPlaying, {0.04, 0.03}, {"interval tmr2 500"}},
        SpawnCase{
            "tmr2Level31", &Game::tmr2Timer, 31, gmPlaying, {0.04, 0.04}, {"interval tmr2 500"}},
        SpawnCase{"tmr2GameOver", &Game::tmr2Timer, 30, gmGameOver, {}, {"interval tmr2 500"}},
        SpawnCase{"tmr2Title", &Game::tmr2Timer, 12, gmTitle, {}, {"interval tmr2 1000"}},
        SpawnCase{"tmr3Level6", &Game::tmr3Timer, 6, gmPlaying, {}, {}},
        SpawnCase{"tmr3Level7", &Game::tmr3Timer, 7, gmPlaying, {0.03}, {}},
        SpawnCase{"tmr3Level25", &Game::tmr3Timer, 25, gmPlaying, {0.03}, {}},
        SpawnCase{"tmr3Level26", &Game::tmr3Timer, 26, gmPlaying, {0.03, 0.03}, {}},
        SpawnCase{"tmr3GameOver", &Game::tmr3Timer, 30, gmGameOver, {}, {}},
        SpawnCase{"tmr3About", &Game::tmr3Timer, 30, gmAbout, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches about pages that skip page 10, fail to wrap, or turn outside the about mode.
TEST_F(SpawningTest, AboutPagesRunZeroToTenOnTheExtraSpawner) {
    vars().gameMode = gmAbout;
    std::vector<int> pages;
    for (int tick = 0; tick < 12; ++tick) {
        game.tmr2Timer();
        pages.push_back(vars().aboutPage);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
    vars().gameMode = gmTitle;
    game.tmr2Timer();
    EXPECT_EQ(vars().aboutPage, 1);
}

// Catches a timer that spawns after the last life, when its tick was already due.
TEST_F(SpawningTest, AtGameOverNoTimerCreatesAnything) {
    vars().level = 30;
    vars().lives = 1;
    LoseLife(game, "skip", vars().skipped);
    const std::size_t before = game.engine().count();
    game.tmr1Timer();
    game.tmr2Timer();
    game.tmr3Timer();
    game.tmr4Timer();
    EXPECT_EQ(game.engine().count(), before);
    EXPECT_TRUE(platform.draws.empty());
    EXPECT_EQ(vars().unfairPlay, 0);
}

} // namespace
} // namespace vintor::test
