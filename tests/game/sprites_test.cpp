#include "game/fair_play.h"
#include "game_fixture.h"
#include "support/game_mode_printing.h"

#include <functional>
#include <ostream>
#include <string>

namespace vintor::test {
namespace {

/// Where the tests put a ball: its rectangle is 300..397 x 200..297.
constexpr int ballX = 300;
constexpr int ballY = 200;
/// A press on the ball's centre.
constexpr int ballCentreX = ballX + 49;
constexpr int ballCentreY = ballY + 49;

class SpriteTest : public GameFixture {};

struct CreationCase {
    const char* kind;
    std::function<ImageSprite&(Game&)> make;
    ImageFrames image;
    double x = 0;
    double y = 0;
    int depth = 0;
    int frameCount = 0;
    bool loopFrames = false;
    double frameStep = 0;
    bool exactHit = false;
};

void PrintTo(const CreationCase& c, std::ostream* os) {
    *os << c.kind;
}

class Creation : public GameFixture, public ::testing::WithParamInterface<CreationCase> {};

// Catches a kind made with the wrong picture, place, layer or animation values.
TEST_P(Creation, SetsTheKindsRow) {
    const CreationCase& c = GetParam();
    const ImageSprite& sprite = c.make(game);
    EXPECT_EQ(sprite.image.index, c.image.index);
    EXPECT_EQ(sprite.width, c.image.frameWidth);
    EXPECT_EQ(sprite.height, c.image.frameHeight);
    EXPECT_EQ(sprite.x, c.x);
    EXPECT_EQ(sprite.y, c.y);
    EXPECT_EQ(sprite.depth(), c.depth);
    EXPECT_EQ(sprite.frameCount, c.frameCount);
    EXPECT_EQ(sprite.loopFrames, c.loopFrames);
    EXPECT_EQ(sprite.frameStep, c.frameStep);
    EXPECT_EQ(sprite.framePos, 0.0);
    EXPECT_EQ(sprite.exactHit, c.exactHit);
}

const CreationCase creationCases[] = {
    {.kind = "background",
     .make = [](Game& g) -> ImageSprite& { return makeBackground(g); },
     .image = {0, 800, 600, 1}},
    {.kind = "ball",
     .make = [](Game& g) -> ImageSprite& { return makeBall(g, 20, 389, 0.04); },
     .image = {2, 98, 98, 24},
     .x = 20,
     .y = 389,
     .depth = 2,
     .frameCount = 24,
     .frameStep = 0.04},
    {.kind = "bonus",
     .make = [](Game& g) -> ImageSprite& { return makeBonus(g, 699, 10); },
     .image = {7, 70, 57, 22},
     .x = 699,
     .y = 10,
     .depth = 2,
     .frameCount = 22,
     .frameStep = 0.04},
    {.kind = "shot",
     .make = [](Game& g) -> ImageSprite& { return makeShot(g, 400, 300); },
     .image = {1, 7, 7, 1},
     .x = 397,
     .y = 297,
     .depth = 2,
     .frameCount = 4,
     .loopFrames = true,
     .frameStep = 0.05},
    {.kind = "popup",
     .make = [](Game& g) -> ImageSprite& { return showPopup(g, g.images.hitPopups[2], -5, 7); },
     .image = {6, 98, 98, 1},
     .x = -5,
     .y = 7,
     .depth = 1,
     .frameCount = 9,
     .frameStep = 0.01,
     .exactHit = true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Creation, ::testing::ValuesIn(creationCases),
                         [](const auto& info) { return std::string(info.param.kind); });

struct LifetimeCase {
    const char* kind;
    std::function<Sprite&(Game&)> make;
    int endsOnStep;
    /// How far the sprite moves down each step.
    double fallPerStep;
};

void PrintTo(const LifetimeCase& c, std::ostream* os) {
    *os << c.kind;
}

class Lifetime : public GameFixture, public ::testing::WithParamInterface<LifetimeCase> {};

// Catches an end test on the wrong position or a comparison that misses the exact stop value,
// and a popup that does not rise one pixel a step (or a sprite that moves at all otherwise).
TEST_P(Lifetime, EndsOnItsStepAndMovesOnlyIfAPopup) {
    const LifetimeCase& c = GetParam();
    const Sprite& sprite = c.make(game);
    const std::type_index kind = typeid(sprite);
    const double startY = sprite.y;
    for (int step = 1; step < c.endsOnStep; ++step) {
        tick();
        ASSERT_EQ(countOfType(kind), 1) << "gone early, on step " << step;
        ASSERT_EQ(sprite.y, startY + step * c.fallPerStep) << "step " << step;
    }
    tick();
    EXPECT_EQ(countOfType(kind), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Lifetime,
    ::testing::Values(
        LifetimeCase{"shot", [](Game& g) -> Sprite& { return makeShot(g, 400, 500); }, 12, 0},
        LifetimeCase{"slowBall", [](Game& g) -> Sprite& { return makeBall(g, ballX, ballY, 0.03); },
                     161, 0},
        LifetimeCase{"fastBall", [](Game& g) -> Sprite& { return makeBall(g, ballX, ballY, 0.04); },
                     121, 0},
        LifetimeCase{"bonus", [](Game& g) -> Sprite& { return makeBonus(g, ballX, ballY); }, 111,
                     0},
        LifetimeCase{"popup",
                     [](Game& g) -> Sprite& { return showPopup(g, g.images.miss, 10, 10); }, 181,
                     -1},
        // Only balls and the bonus end with the game; popups rise on to their end.
        LifetimeCase{"popupThroughGameOver",
                     [](Game& g) -> Sprite& {
                         g.vars.gameMode = GameMode::gameOver;
                         return showPopup(g, g.images.miss, 10, 10);
                     },
                     181, -1}),
    [](const auto& info) { return std::string(info.param.kind); });

struct GradeCase {
    double frameStep;
    int hitOnStep;
    int points;
    bool popup;
};

void PrintTo(const GradeCase& c, std::ostream* os) {
    *os << "step " << c.frameStep << " hit on " << c.hitOnStep;
}

class Grade : public GameFixture, public ::testing::WithParamInterface<GradeCase> {};

// Catches grade edges off by a step, a popup where the ball was still too small for one, or a
// popup of the wrong entry or place.
TEST_P(Grade, ScoresByTheBallsStep) {
    const GradeCase& c = GetParam();
    makeBall(game, ballX, ballY, c.frameStep);
    tick(c.hitOnStep - 1);
    game.fireShot(ballCentreX, ballCentreY);
    tick();
    EXPECT_EQ(vars().score, c.points);
    EXPECT_EQ(vars().hits, 1);
    EXPECT_FALSE(vars().shotPending);
    EXPECT_EQ(platform.logged("play hit"), 1);
    EXPECT_TRUE(all<Ball>().empty());
    EXPECT_TRUE(all<Shot>().empty());
    const auto popups = all<Popup>();
    ASSERT_EQ(popups.size(), c.popup ? 1u : 0u);
    if (c.popup) {
        EXPECT_EQ(popups[0]->image.index, vars().hitGrade + 4);
        EXPECT_EQ(popups[0]->x, ballX);
        EXPECT_EQ(popups[0]->y, ballY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Grade,
    ::testing::Values(
        GradeCase{0.03, 1, 5, false}, GradeCase{0.03, 6, 5, false}, GradeCase{0.03, 7, 5, true},
        GradeCase{0.03, 79, 5, true}, GradeCase{0.03, 80, 3, true}, GradeCase{0.03, 113, 3, true},
        GradeCase{0.03, 114, 1, true}, GradeCase{0.03, 160, 1, true}, GradeCase{0.04, 5, 5, false},
        GradeCase{0.04, 6, 5, true}, GradeCase{0.04, 60, 5, true}, GradeCase{0.04, 61, 3, true},
        GradeCase{0.04, 85, 3, true}, GradeCase{0.04, 86, 1, true}, GradeCase{0.04, 120, 1, true}));

struct YoungCase {
    double frameStep;
    int olderAge;
    bool olderStays;
};

void PrintTo(const YoungCase& c, std::ostream* os) {
    *os << "step " << c.frameStep << " older aged " << c.olderAge;
}

class YoungBall : public GameFixture, public ::testing::WithParamInterface<YoungCase> {};

// Catches a young-ball window off by a step, or a withdrawal that costs a life or makes noise.
TEST_P(YoungBall, NewcomerAcrossABallWithdrawsAndTakesAYoungOneAlong) {
    const YoungCase& c = GetParam();
    Ball& older = makeBall(game, ballX, ballY, c.frameStep);
    tick(c.olderAge);
    makeBall(game, ballX + 90, ballY + 90, 0.03);
    tick();
    const auto balls = all<Ball>();
    ASSERT_EQ(balls.size(), c.olderStays ? 1u : 0u);
    if (c.olderStays) {
        EXPECT_EQ(balls[0], &older);
    }
    EXPECT_EQ(vars().lives, 20);
    EXPECT_TRUE(platform.log.empty());
}

INSTANTIATE_TEST_SUITE_P(Ages, YoungBall,
                         ::testing::Values(YoungCase{0.03, 12, false}, YoungCase{0.03, 13, true},
                                           YoungCase{0.04, 9, false}, YoungCase{0.04, 10, true}));

struct EdgeCase {
    bool onBonus;
    int pressX;
    int pressY;
    bool hit;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << (c.onBonus ? "bonus" : "ball") << ", press at " << c.pressX << "," << c.pressY;
}

class ShotEdge : public GameFixture, public ::testing::WithParamInterface<EdgeCase> {};

// Catches an overlap test that counts rectangles sharing only an edge, and a hit area with its
// width and height swapped (the 70 x 57 bonus is the one sprite where that shows).
TEST_P(ShotEdge, TouchingEdgesDoNotHit) {
    const EdgeCase& c = GetParam();
    if (c.onBonus) {
        makeBonus(game, 100, 100);
    } else {
        makeBall(game, 100, ballY, 0.03);
    }
    tick(10);
    const int livesBefore = vars().lives;
    game.fireShot(c.pressX, c.pressY);
    tick();
    const bool hit = c.onBonus ? vars().lives > livesBefore : vars().hits == 1;
    EXPECT_EQ(hit, c.hit);
}

// The ball spans x 100..197; the bonus spans x 100..169 and y 100..156; the shot spans 3 pixels
// either side of the press.
INSTANTIATE_TEST_SUITE_P(Sides, ShotEdge,
                         ::testing::Values(EdgeCase{false, 96, ballCentreY, false},
                                           EdgeCase{false, 97, ballCentreY, true},
                                           EdgeCase{false, 200, ballCentreY, true},
                                           EdgeCase{false, 201, ballCentreY, false},
                                           EdgeCase{true, 172, 128, true},
                                           EdgeCase{true, 173, 128, false},
                                           EdgeCase{true, 135, 159, true},
                                           EdgeCase{true, 135, 160, false}));

// Catches a shot that stops at its first victim: the balls' own passes score.
TEST_F(SpriteTest, OneShotOverTwoBallsScoresBoth) {
    makeBall(game, 100, ballY, 0.03);
    makeBall(game, 200, ballY, 0.03);
    tick(10);
    game.fireShot(198, ballCentreY);
    tick();
    EXPECT_EQ(vars().hits, 2);
    EXPECT_EQ(vars().score, 10);
    EXPECT_EQ(platform.logged("play hit"), 2);
    const auto popups = all<Popup>();
    ASSERT_EQ(popups.size(), 2u);
    // Each popup marks its own ball, not the last one stepped.
    EXPECT_EQ(popups[0]->x, 100);
    EXPECT_EQ(popups[1]->x, 200);
    for (const Popup* popup : popups) {
        EXPECT_EQ(popup->y, ballY);
    }
}

// Catches a shot over two balls whose second score the fair-play rule never hears of: a
// program aiming at the seams of balls side by side would double its score unseen.
TEST_F(SpriteTest, SecondScoresOfOneShotAreToldToTheFairPlayRule) {
    // Nothing spawns here, so the rule expects no spawner to fire.
    for (const SpawnTimer timer : {SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late}) {
        game.fairPlay.intervalSet(timer, 1'000'000, platform.nowMs);
    }
    for (int pair = 0; pair <= mostCrowdedPresses(0); ++pair) {
        EXPECT_FALSE(game.fairPlay.breach().has_value())
            << "after " << pair << " pairs: " << game.fairPlay.detail();
        makeBall(game, 100, ballY, 0.03);
        makeBall(game, 200, ballY, 0.03);
        // Pressed at a person's pace, a while after the balls showed, the clock going on.
        const auto ticksOfPlay = [&](int ticks) {
            for (int i = 0; i < ticks; ++i) {
                platform.nowMs += framePeriodMs;
                tick();
            }
        };
        ticksOfPlay(90);
        game.fireShot(198, ballCentreY);
        ticksOfPlay(1);
    }
    EXPECT_EQ(vars().hits, 2 * (mostCrowdedPresses(0) + 1));
    EXPECT_EQ(game.fairPlay.breach(), Unfairness::inhumanPace);
}

// Catches a ball that refuses a second shot after being scored in the same pass.
TEST_F(SpriteTest, TwoShotsOnOneBallScoreTwice) {
    makeBall(game, ballX, ballY, 0.03);
    tick(10);
    game.fireShot(ballCentreX, ballCentreY);
    game.fireShot(ballCentreX + 5, ballCentreY);
    tick();
    EXPECT_EQ(vars().hits, 2);
    EXPECT_EQ(vars().score, 10);
    EXPECT_TRUE(all<Shot>().empty());
}

// Catches a bonus that refuses a second shot after being claimed in the same pass: each press
// gives its ten lives and its sound.
TEST_F(SpriteTest, TwoPressesOnOneBonusGiveLivesTwice) {
    makeBonus(game, ballX, ballY);
    tick(5);
    game.fireShot(ballCentreX, ballCentreY);
    game.fireShot(ballCentreX + 5, ballCentreY);
    tick();
    EXPECT_EQ(vars().lives, 40);
    EXPECT_EQ(platform.logged("play life"), 2);
    EXPECT_TRUE(all<Shot>().empty());
}

// Catches a ball that still runs its pass after running out, or a shot left waiting for a miss.
TEST_F(SpriteTest, BallRunningOutUnderAShotIsLostNotScored) {
    makeBall(game, ballX, ballY, 0.04);
    tick(120);
    game.fireShot(ballCentreX, ballCentreY);
    tick();
    EXPECT_EQ(vars().hits, 0);
    EXPECT_EQ(vars().skipped, 1);
    EXPECT_EQ(vars().lives, 19);
    EXPECT_EQ(platform.log, (std::vector<std::string>{"play skip"}));
    EXPECT_TRUE(all<Shot>().empty());
}

// Catches a miss charged in the wrong place or at the wrong step, or a popup stepped in the
// tick that made it.
TEST_F(SpriteTest, MissedShotCostsALifeWithAPopupAroundThePress) {
    game.fireShot(300, 400);
    tick(11);
    EXPECT_TRUE(platform.log.empty());
    tick();
    EXPECT_EQ(platform.log, (std::vector<std::string>{"play miss"}));
    EXPECT_EQ(vars().misses, 1);
    EXPECT_EQ(vars().lives, 19);
    const auto popups = all<Popup>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->image.index, 8);
    EXPECT_EQ(popups[0]->x, 300 - 48);
    EXPECT_EQ(popups[0]->y, 400 - 48);
}

// Catches a miss charged for a shot whose press was followed by a hit.
TEST_F(SpriteTest, HitClearsThePendingMissOfAnEarlierShot) {
    game.fireShot(700, 500);
    makeBall(game, ballX, ballY, 0.03);
    tick(5);
    game.fireShot(ballCentreX, ballCentreY);
    tick(7);
    EXPECT_EQ(vars().misses, 0);
    EXPECT_EQ(vars().lives, 20);
    EXPECT_TRUE(all<Shot>().empty());
}

// Catches a newcomer that is safe from a shot already lying in wait.
TEST_F(SpriteTest, BallCreatedUnderAWaitingShotIsHitAtItsFirstStep) {
    game.fireShot(ballCentreX, ballCentreY);
    tick(5);
    makeBall(game, ballX, ballY, 0.03);
    tick();
    EXPECT_EQ(vars().hits, 1);
    EXPECT_EQ(vars().score, 5);
}

// Catches a bonus that does not react, or a shot spent on the first thing it touches.
TEST_F(SpriteTest, OnePressOverABallAndABonusScoresAndAddsTenLives) {
    makeBall(game, ballX, ballY, 0.03);
    makeBonus(game, ballX + 40, ballY + 40);
    tick(10);
    game.fireShot(ballCentreX, ballCentreY);
    tick();
    EXPECT_EQ(vars().score, 5);
    EXPECT_EQ(vars().lives, 30);
    EXPECT_EQ(platform.logged("play life"), 1);
    EXPECT_TRUE(all<HeartBonus>().empty());
    EXPECT_FALSE(vars().shotPending);
}

// Catches balls or bonuses that outlive the game, or an end of game that forgets a step.
TEST_F(SpriteTest, LastLifeEndsTheGameAndClearsBallsAndBonusesNextTick) {
    makeBall(game, ballX, ballY, 0.03);
    makeBall(game, 50, 50, 0.04);
    makeBonus(game, 600, 300);
    tick(20);
    makeBall(game, 600, 100, 0.03);
    vars().lives = 1;
    vars().resultSent = true;
    loseLife(game, Sound::skip, vars().skipped);
    EXPECT_EQ(platform.log,
              (std::vector<std::string>{"play skip", "play gameOver", "cursor Arrow"}));
    EXPECT_EQ(vars().gameMode, GameMode::gameOver);
    EXPECT_FALSE(vars().resultSent);
    tick();
    EXPECT_TRUE(all<Ball>().empty());
    EXPECT_TRUE(all<HeartBonus>().empty());
    EXPECT_EQ(vars().lives, 0);
}

// Catches the end of a game taking the score and miss popups away with the balls: popups
// already on the field rise and fade to their own end.
TEST_F(SpriteTest, PopupsOnTheFieldRiseOnThroughTheLastLifeLost) {
    constexpr double popupY = 300;
    constexpr int popupSteps = 181;
    constexpr int stepsBeforeLoss = 20;
    showPopup(game, game.images.hitPopups[2], 100, popupY);
    showPopup(game, game.images.miss, 400, popupY);
    tick(stepsBeforeLoss);
    vars().lives = 1;
    loseLife(game, Sound::skip, vars().skipped);
    ASSERT_EQ(vars().gameMode, GameMode::gameOver);
    for (int step = stepsBeforeLoss + 1; step < popupSteps; ++step) {
        tick();
        const std::vector<Popup*> popups = all<Popup>();
        ASSERT_EQ(popups.size(), 2u) << "gone early, on step " << step;
        for (const Popup* popup : popups) {
            ASSERT_EQ(popup->y, popupY - step) << "step " << step;
        }
    }
    tick();
    EXPECT_TRUE(all<Popup>().empty());
}

struct LeftoverCase {
    const char* name;
    std::function<void(Game&)> leavePlay;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

class LastLifeMidTick : public GameFixture, public ::testing::WithParamInterface<LeftoverCase> {};

// Catches a ball or bonus stepped earlier in the tick that lost the last life outliving the
// game: it would flip an about page back to game over, or join the next game.
TEST_P(LastLifeMidTick, LeavesNoBallOrBonusBehind) {
    makeBall(game, ballX, ballY, 0.03);
    makeBonus(game, 600, 300);
    vars().lives = 1;
    game.fireShot(700, 500);
    tick(12);
    ASSERT_EQ(vars().gameMode, GameMode::gameOver);
    GetParam().leavePlay(game);
    const GameMode mode = vars().gameMode;
    tick();
    EXPECT_TRUE(all<Ball>().empty());
    EXPECT_TRUE(all<HeartBonus>().empty());
    tick(200);
    EXPECT_EQ(vars().gameMode, mode);
    EXPECT_EQ(vars().skipped, 0);
}

INSTANTIATE_TEST_SUITE_P(
    NextPress, LastLifeMidTick,
    ::testing::Values(LeftoverCase{"about", [](Game& g) { g.vars.gameMode = GameMode::about; }},
                      LeftoverCase{"start", [](Game& g) { g.startGame(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a bonus that scores like a hit, leaves an earlier shot's miss pending, or caps the lives.
TEST_F(SpriteTest, BonusPickUpClearsThePendingShotWithoutAHitAndHasNoCeiling) {
    vars().lives = 95;
    game.fireShot(700, 500);
    makeBonus(game, ballX, ballY);
    tick(5);
    game.fireShot(ballCentreX, ballCentreY);
    tick(7);
    EXPECT_EQ(vars().lives, 105);
    EXPECT_EQ(vars().hits, 0);
    EXPECT_EQ(vars().score, 0);
    EXPECT_EQ(vars().misses, 0);
    EXPECT_FALSE(vars().shotPending);
    EXPECT_TRUE(all<Shot>().empty());
}

// Catches a ball that runs out during game over without charging its loss: it still plays
// "skip", counts as skipped and ends the game again, with the lives kept at zero.
TEST_F(SpriteTest, BallReachingItsLastFrameDuringGameOverEndsTheGameAgain) {
    makeBall(game, ballX, ballY, 0.04);
    tick(120);
    vars().gameMode = GameMode::gameOver;
    vars().lives = 0;
    vars().resultSent = true;
    tick();
    EXPECT_EQ(platform.log,
              (std::vector<std::string>{"play skip", "play gameOver", "cursor Arrow"}));
    EXPECT_EQ(vars().skipped, 1);
    EXPECT_EQ(vars().lives, 0);
    EXPECT_FALSE(vars().resultSent);
    EXPECT_TRUE(all<Ball>().empty());
}

class ShotOutsidePlay : public GameFixture, public ::testing::WithParamInterface<GameMode> {};

// Catches a shot that runs its own pass outside play: it would remove itself on a ball there.
TEST_P(ShotOutsidePlay, RunsNoCollisionPass) {
    game.fireShot(ballCentreX, ballCentreY);
    vars().gameMode = GetParam();
    makeBall(game, ballX, ballY, 0.03);
    tick();
    EXPECT_EQ(all<Shot>().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShotOutsidePlay,
                         ::testing::Values(GameMode::gameOver, GameMode::title, GameMode::about),
                         ::testing::PrintToStringParamName());

class AfterTheGame : public GameFixture, public ::testing::WithParamInterface<GameMode> {};

// Catches the level, score or lives reset or changed after the game ended, before the next start.
TEST_P(AfterTheGame, LevelScoreAndLivesKeepTheirFinalValues) {
    makeBall(game, ballX, ballY, 0.03);
    tick(10);
    game.fireShot(ballCentreX, ballCentreY);
    tick();
    vars().level = 7;
    vars().lives = 1;
    game.fireShot(700, 500);
    tick(12);
    ASSERT_EQ(vars().gameMode, GameMode::gameOver);
    vars().gameMode = GetParam();
    for (int second = 0; second < 30; ++second) {
        game.onMainSpawner();
        game.onExtraSpawner();
        game.onLateSpawner();
        game.onFairPlayWatchdog();
        tick(100);
    }
    EXPECT_EQ(vars().level, 7);
    EXPECT_EQ(vars().score, 5);
    EXPECT_EQ(vars().lives, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AfterTheGame,
                         ::testing::Values(GameMode::gameOver, GameMode::about),
                         ::testing::PrintToStringParamName());

// Catches lives going below zero, or a loss at zero that does not end the game again.
TEST_F(SpriteTest, LosingALifeAtZeroKeepsZeroAndEndsTheGameAgain) {
    vars().lives = 0;
    loseLife(game, Sound::miss, vars().misses);
    EXPECT_EQ(vars().lives, 0);
    EXPECT_EQ(vars().misses, 1);
    EXPECT_EQ(platform.logged("play gameOver"), 1);
}

// Catches a shot that ends or scores outside play, or is lost when the next game starts.
TEST_F(SpriteTest, ShotAliveAtGameOverScoresInTheNextGame) {
    vars().lives = 1;
    game.fireShot(700, 500);
    tick(4);
    game.fireShot(100, 100);
    tick(8);
    ASSERT_EQ(vars().gameMode, GameMode::gameOver);
    tick(30);
    ASSERT_EQ(all<Shot>().size(), 1u);
    game.startGame();
    makeBall(game, 60, 60, 0.03);
    tick();
    EXPECT_EQ(vars().hits, 1);
    EXPECT_EQ(vars().lives, 20);
    EXPECT_TRUE(all<Shot>().empty());
}

} // namespace
} // namespace vintor::test
