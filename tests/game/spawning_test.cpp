/*
 * Calls the game's spawner timers directly and checks what each call leaves behind: the sprites
 * made, the requests written to platform.log and the game variables. No frame ticks here, so
 * sprites pile up and nothing moves or collides between a call and its checks. Tests that depend
 * on chance first pick a seed through platform.seed and start a game. The game's own draws then
 * follow a sequence that the test can repeat with a second Pcg32. The level tables run as
 * parameterised suites, whose case structs hold the expected result and print a short label.
 */
#include "game_fixture.h"
#include "support/game_mode_printing.h"

#include <ostream>
#include <string>

namespace vintor::test {
namespace {

using Log = std::vector<std::string>;

/// Main spawns roll for the bonus below this.
constexpr int bonusRollRange = 150;

class SpawningTest : public GameFixture {
protected:
    /// Starts a game again with the first seed whose first draw, the first main spawn's bonus
    /// roll, is `roll`.
    void startRolling(int roll) {
        // Bounds the search, so a roll that never comes up ends in a test failure and not in an
        // endless loop. About one seed in 150 gives a wanted roll.
        constexpr std::uint64_t seedsTried = 100000;
        Pcg32 generator;
        for (std::uint64_t seed = 0; seed < seedsTried; ++seed) {
            // Seeding anew on each pass makes the draw below the first one of that seed, just as
            // the main spawn's roll is the first draw after startGame.
            generator.seed(seed);
            if (generator.below(bonusRollRange) == roll) {
                // The seed must be in place before startGame, which seeds the game's generator
                // from it.
                platform.seed = seed;
                game.startGame();
                return;
            }
        }
        FAIL() << "no seed rolls " << roll;
    }

    // Gives one frameStep per ball in the order all<Ball>() lists them, so an expected {0.04,
    // 0.03} checks the order of the two balls as well as their speeds.
    std::vector<double> ballSteps() const {
        std::vector<double> steps;
        for (const Ball* ball : all<Ball>()) {
            steps.push_back(ball->frameStep);
        }
        return steps;
    }
};

// Catches a step out of order (the pause must fall between the two sounds) or a counter that
// carries over from the game before.
TEST_F(SpawningTest, StartGameResetsEverythingInASecondGame) {
    // A reference, so the checks after startGame read the live values and not the ones planted
    // here.
    GameVariables& v = vars();
    // Each planted value differs from what a reset would give, so a reset that is left out shows
    // up. Fields not named here take their defaults.
    v = GameVariables{.gameMode = GameMode::gameOver,
                      .lives = 0,
                      .score = 77,
                      .level = 12,
                      .hits = 30,
                      .misses = 9,
                      .skipped = 8,
                      .levelSpawns = 7,
                      .bonusRoll = 25,
                      .shotPending = true,
                      .resultSent = true,
                      .unfairPlay = true,
                      .startColour = red,
                      .aboutColour = red,
                      .recordsColour = red,
                      .exitColour = red,
                      .sendColour = red};
    game.startGame();
    // Compares the whole log, so an extra request fails as surely as a missing one. The 1000 for
    // mainSpawner is the level 1 value of 1100 - 100 * level.
    EXPECT_EQ(platform.log,
              (Log{"stop titleMusic", "play select", "block 100", "play start",
                   "interval mainSpawner 1000", "interval extraSpawner 2000", "cursor CrossHair"}));
    EXPECT_EQ(v.gameMode, GameMode::playing);
    EXPECT_EQ(v.lives, 20);
    EXPECT_EQ(v.level, 1);
    for (int counter : {v.score, v.hits, v.misses, v.skipped, v.levelSpawns}) {
        EXPECT_EQ(counter, 0);
    }
    EXPECT_FALSE(v.shotPending);
    EXPECT_FALSE(v.unfairPlay);
    // startGame leaves the last roll and the sent mark as they were, unlike the counters above.
    EXPECT_EQ(v.bonusRoll, 25);
    EXPECT_TRUE(v.resultSent);
    for (Colour colour : {v.startColour, v.aboutColour, v.exitColour}) {
        EXPECT_EQ(colour, white);
    }
    // These two colours are not part of the reset and keep the planted red.
    EXPECT_EQ(v.recordsColour, red);
    EXPECT_EQ(v.sendColour, red);
}

struct CursorCase {
    GameMode mode;
    Log log;
};

// PrintToStringParamName builds the test names from this output, so it must be unique for each
// case and hold only letters, digits and underscores.
void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.mode);
}

class MainSpawnerCursor : public GameFixture, public ::testing::WithParamInterface<CursorCase> {};

// Catches a main spawner that spawns outside play or sets the wrong pointer shape.
TEST_P(MainSpawnerCursor, FollowsTheMode) {
    vars().gameMode = GetParam().mode;
    // Level 30 lasts 2 * 30 + 20 = 80 main spawns, so this single call cannot level up and add
    // lines to the log.
    vars().level = 30;
    const std::size_t before = game.sprites.count();
    game.onMainSpawner();
    EXPECT_EQ(platform.log, GetParam().log);
    // Asks only for more sprites, not for exactly one, because the roll is not fixed here and a
    // bonus may join the ball.
    EXPECT_EQ(game.sprites.count() > before, GetParam().mode == GameMode::playing);
}

INSTANTIATE_TEST_SUITE_P(Modes, MainSpawnerCursor,
                         ::testing::Values(CursorCase{GameMode::playing, {"cursor CrossHair"}},
                                           CursorCase{GameMode::gameOver, {"cursor Arrow"}},
                                           CursorCase{GameMode::title, {"cursor Arrow"}},
                                           CursorCase{GameMode::about, {"cursor Arrow"}}),
                         ::testing::PrintToStringParamName());

// Catches a level that lasts the wrong number of main spawns, a wrong interval at level-up,
// or main-spawner balls that turn fast at the wrong level.
TEST_F(SpawningTest, LevelsLastTwiceTheLevelPlusTwentyMainSpawns) {
    // The loop plays levels 1 to 11, which crosses both the change of ball speed at level 10 and
    // the end of the shrinking interval at level 8.
    constexpr int lastLevel = 12;
    for (int level = 1; level < lastLevel; ++level) {
        const double expectedStep = level < 10 ? 0.03 : 0.04;
        // Level 1 takes 22 spawns and level 11 takes 42. The last spawn of a level still makes a
        // ball with the old level's step: the 38th of level 9 gives 0.03 although the level then
        // becomes 10.
        for (int spawn = 1; spawn <= 2 * level + 20; ++spawn) {
            ASSERT_EQ(vars().level, level) << "spawn " << spawn;
            // Cleared before every call, so the log checked after the loop holds the requests of
            // the level's last spawn alone.
            platform.log.clear();
            game.onMainSpawner();
            ASSERT_EQ(all<Ball>().back()->frameStep, expectedStep);
        }
        const int next = level + 1;
        // Level 2 gives 900 and level 7 gives 400. From level 8 on the interval stays at 400,
        // where the formula would go on to 300.
        const int interval = next < 8 ? 1100 - 100 * next : 400;
        EXPECT_EQ(vars().level, next);
        EXPECT_EQ(vars().levelSpawns, 0);
        EXPECT_EQ(platform.log, (Log{"cursor CrossHair", "play levelUp",
                                     "interval mainSpawner " + std::to_string(interval)}));
    }
}

// Catches the bonus drawn before the ball, placements drawn y first, or wrong ranges.
TEST_F(SpawningTest, BonusRollOf25BringsABallThenABonus) {
    startRolling(25);
    game.onMainSpawner();
    // The same draws in the order the rules make them: the roll, then x and y of the ball,
    // then x and y of the bonus.
    Pcg32 draws;
    draws.seed(platform.seed);
    // Besides checking the roll, this uses up the first draw, so the next four line up with the
    // placements.
    ASSERT_EQ(draws.below(bonusRollRange), 25);
    // x falls in 20..699 and y in 10..389. Each draw has its own statement because the order of
    // evaluation inside a single call's arguments is not fixed.
    const int ballX = draws.below(680) + 20;
    const int ballY = draws.below(380) + 10;
    const int bonusX = draws.below(680) + 20;
    const int bonusY = draws.below(380) + 10;
    const auto balls = all<Ball>();
    const auto bonuses = all<HeartBonus>();
    ASSERT_EQ(balls.size(), 1u);
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(balls[0]->x, ballX);
    EXPECT_EQ(balls[0]->y, ballY);
    EXPECT_EQ(bonuses[0]->x, bonusX);
    EXPECT_EQ(bonuses[0]->y, bonusY);
    // Equal generators show that the spawn drew nothing beyond the five values above.
    EXPECT_EQ(game.random, draws);
    EXPECT_EQ(&game.sprites.at(game.sprites.count() - 1), bonuses[0]);
    EXPECT_EQ(vars().bonusRoll, 25);
}

// One timer call at a given level and mode. Empty ballSteps means that no ball may appear, and an
// empty log that nothing may be requested.
struct SpawnCase {
    const char* name;
    // A member pointer lets one test body drive both onExtraSpawner and onLateSpawner.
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
// or an extraSpawner interval that depends on the mode.
TEST_P(ExtraSpawners, FollowTheLevelTable) {
    const SpawnCase& c = GetParam();
    vars().level = c.level;
    vars().gameMode = c.mode;
    (game.*c.timer)();
    EXPECT_EQ(ballSteps(), c.ballSteps);
    EXPECT_EQ(platform.log, c.log);
}

// Rows sit on both sides of each change. The extra spawner makes one ball from level 2, a fast one
// from 15, a second from 17 and both fast from 31. Its interval request is 1000 from level 11 and
// 500 from 26, outside play too. The late spawner makes one ball from level 7 and two from 26.
INSTANTIATE_TEST_SUITE_P(
    Levels, ExtraSpawners,
    ::testing::Values(
        SpawnCase{"extraSpawnerLevel1", &Game::onExtraSpawner, 1, GameMode::playing, {}, {}},
        SpawnCase{"extraSpawnerLevel2", &Game::onExtraSpawner, 2, GameMode::playing, {0.03}, {}},
        SpawnCase{"extraSpawnerLevel10", &Game::onExtraSpawner, 10, GameMode::playing, {0.03}, {}},
        SpawnCase{"extraSpawnerLevel11",
                  &Game::onExtraSpawner,
                  11,
                  GameMode::playing,
                  {0.03},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel14",
                  &Game::onExtraSpawner,
                  14,
                  GameMode::playing,
                  {0.03},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel15",
                  &Game::onExtraSpawner,
                  15,
                  GameMode::playing,
                  {0.04},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel16",
                  &Game::onExtraSpawner,
                  16,
                  GameMode::playing,
                  {0.04},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel17",
                  &Game::onExtraSpawner,
                  17,
                  GameMode::playing,
                  {0.04, 0.03},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel25",
                  &Game::onExtraSpawner,
                  25,
                  GameMode::playing,
                  {0.04, 0.03},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"extraSpawnerLevel26",
                  &Game::onExtraSpawner,
                  26,
                  GameMode::playing,
                  {0.04, 0.03},
                  {"interval extraSpawner 500"}},
        SpawnCase{"extraSpawnerLevel30",
                  &Game::onExtraSpawner,
                  30,
                  GameMode::playing,
                  {0.04, 0.03},
                  {"interval extraSpawner 500"}},
        SpawnCase{"extraSpawnerLevel31",
                  &Game::onExtraSpawner,
                  31,
                  GameMode::playing,
                  {0.04, 0.04},
                  {"interval extraSpawner 500"}},
        SpawnCase{"extraSpawnerGameOver",
                  &Game::onExtraSpawner,
                  30,
                  GameMode::gameOver,
                  {},
                  {"interval extraSpawner 500"}},
        SpawnCase{"extraSpawnerTitle",
                  &Game::onExtraSpawner,
                  12,
                  GameMode::title,
                  {},
                  {"interval extraSpawner 1000"}},
        SpawnCase{"lateSpawnerLevel6", &Game::onLateSpawner, 6, GameMode::playing, {}, {}},
        SpawnCase{"lateSpawnerLevel7", &Game::onLateSpawner, 7, GameMode::playing, {0.03}, {}},
        SpawnCase{"lateSpawnerLevel25", &Game::onLateSpawner, 25, GameMode::playing, {0.03}, {}},
        SpawnCase{
            "lateSpawnerLevel26", &Game::onLateSpawner, 26, GameMode::playing, {0.03, 0.03}, {}},
        SpawnCase{"lateSpawnerGameOver", &Game::onLateSpawner, 30, GameMode::gameOver, {}, {}},
        SpawnCase{"lateSpawnerAbout", &Game::onLateSpawner, 30, GameMode::about, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches about pages that skip page 10, fail to wrap, or turn outside the about mode.
TEST_F(SpawningTest, AboutPagesRunZeroToTenOnTheExtraSpawner) {
    vars().gameMode = GameMode::about;
    std::vector<int> pages;
    // Ten ticks reach page 10, the eleventh wraps to 0 and the twelfth shows that the count goes
    // on from there.
    for (int tick = 0; tick < 12; ++tick) {
        game.onExtraSpawner();
        pages.push_back(vars().aboutPage);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
    vars().gameMode = GameMode::title;
    game.onExtraSpawner();
    EXPECT_EQ(vars().aboutPage, 1);
}

class BonusRoll : public SpawningTest, public ::testing::WithParamInterface<int> {};

// Catches a bonus on any roll but 25, as a range test or an off-by-one would give.
TEST_P(BonusRoll, OnlyTwentyFiveBringsABonus) {
    startRolling(GetParam());
    game.onMainSpawner();
    EXPECT_EQ(all<HeartBonus>().size(), GetParam() == 25 ? 1u : 0u);
    EXPECT_EQ(all<Ball>().size(), 1u);
}

// Takes both ends of the roll's range, 0 and 149, and the two neighbours of 25.
INSTANTIATE_TEST_SUITE_P(Rolls, BonusRoll, ::testing::Values(0, 24, 25, 26, 149));

// Catches a timer that spawns after the last life, when its tick was already due.
TEST_F(SpawningTest, AtGameOverNoTimerCreatesAnything) {
    // In play every spawner makes balls at level 30, so an unchanged sprite count can only come
    // from the mode.
    vars().level = 30;
    vars().lives = 1;
    loseLife(game, Sound::skip, vars().skipped);
    // Counted after the life is lost, so only what the timers do is measured.
    const std::size_t before = game.sprites.count();
    // A copy, compared later to show that the timers do not even draw a number once the game is
    // over.
    const Pcg32 generatorBefore = game.random;
    game.onMainSpawner();
    game.onExtraSpawner();
    game.onLateSpawner();
    game.onFairPlayWatchdog();
    EXPECT_EQ(game.sprites.count(), before);
    EXPECT_EQ(game.random, generatorBefore);
    EXPECT_FALSE(vars().unfairPlay);
}

} // namespace
} // namespace vintor::test
