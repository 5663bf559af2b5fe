#include "game.h"

#include "sprites.h"

namespace vintor {

namespace {

/// The frame tick steps every sprite by this many move units.
constexpr int moveCount = 5;
/// Menu clicks hold the whole window for a moment between their two sounds.
constexpr int selectPauseMs = 100;

constexpr int startLives = 20;
constexpr int firstLevel = 1;
constexpr int tmr1StartMs = 1000;
constexpr int tmr2StartMs = 2000;

/// Balls and bonuses land with x in 20..699 and y in 10..389.
constexpr int placementLeft = 20;
constexpr int placementWidth = 680;
constexpr int placementTop = 10;
constexpr int placementHeight = 380;

/// One main spawn in 150 brings a bonus along.
constexpr int bonusRollRange = 150;
constexpr int bonusRollWinner = 25;

/// Animation speeds of a ball: the fast one bursts after 121 steps instead of 161.
constexpr double slowBall = 0.03;
constexpr double fastBall = 0.04;

/// The main spawner's balls turn fast from this level on.
constexpr int tmr1FastFrom = 10;
/// Main-spawner interval at level-up: 100 ms shorter per level, down to a floor.
constexpr int tmr1BaseMs = 1100;
constexpr int tmr1StepMs = 100;
constexpr int tmr1FloorFromLevel = 8;
constexpr int tmr1FloorMs = 400;
/// The extra spawner joins above level 1, with fast balls from level 15; its second ball
/// joins above level 16 and turns fast from level 31.
constexpr int tmr2JoinsAbove = 1;
constexpr int tmr2FastFrom = 15;
constexpr int tmr2SecondAbove = 16;
constexpr int tmr2SecondFastFrom = 31;
/// The extra spawner ticks every second above level 10 and twice a second above level 25.
constexpr int tmr2QuickAbove = 10;
constexpr int tmr2QuickMs = 1000;
constexpr int tmr2QuickestAbove = 25;
constexpr int tmr2QuickestMs = 500;
/// The late spawner joins above level 6 and doubles above level 25.
constexpr int tmr3JoinsAbove = 6;
constexpr int tmr3SecondAbove = 25;

/// The about pages 0..10 cycle on the extra spawner's ticks.
constexpr int aboutPageCount = 11;

/// Index of "result1"; "result3" and "result5" follow it.
constexpr int firstHitPopupEntry = 4;

/// Main spawns that complete a level.
int levelLength(int level) {
    return 2 * level + 20;
}

/// The main spawner's interval once `level` has been reached.
int tmr1IntervalAt(int level) {
    return level < tmr1FloorFromLevel ? tmr1BaseMs - tmr1StepMs * level : tmr1FloorMs;
}

} // namespace

GameImages::GameImages(const Platform& platform)
    : background(platform.imageByName("fon")), ball(platform.imageByName("shar")),
      bonus(platform.imageByName("life")), shot(platform.imageByName("bullet")),
      miss(platform.imageByName("miss")) {
    for (int grade = 0; grade < static_cast<int>(hitPopups.size()); ++grade) {
        hitPopups[grade] = platform.imageAt(firstHitPopupEntry + grade);
    }
}

Game::Game(Platform& platform) : world(platform), pictures(platform) {}

void Game::createBackground() {
    makeBackground(*this);
}

void Game::StartGame() {
    world.stopPlayback("begin");
    world.startPlayback("select");
    world.blockThread(selectPauseMs);
    world.startPlayback("start");

    variables.startColor = white;
    variables.aboutColor = white;
    variables.exitColor = white;

    world.setTimerInterval(SpawnTimer::tmr1, tmr1StartMs);
    world.setTimerInterval(SpawnTimer::tmr2, tmr2StartMs);

    variables.gameMode = gmPlaying;
    world.setCursor(Cursor::CrossHair);

    variables.shotPending = 0;
    variables.lives = startLives;
    variables.level = firstLevel;
    variables.misses = 0;
    variables.skipped = 0;
    variables.score = 0;
    variables.levelSpawns = 0;
    variables.unfairPlay = 0;
    variables.hits = 0;
}

void Game::tmr1Timer() {
    if (variables.gameMode > gmPlaying) {
        world.setCursor(Cursor::Arrow);
    }
    if (variables.gameMode != gmPlaying) {
        return;
    }
    world.setCursor(Cursor::CrossHair);
    variables.bonusRoll = world.randomBelow(bonusRollRange);
    variables.levelSpawns += 1;
    spawnBall(variables.level < tmr1FastFrom ? slowBall : fastBall);
    if (variables.bonusRoll == bonusRollWinner) {
        const Placement place = randomPlacement();
        makeBonus(*this, place.x, place.y);
    }
    if (variables.levelSpawns == levelLength(variables.level)) {
        variables.levelSpawns = 0;
        variables.level += 1;
        world.startPlayback("levelup");
        world.setTimerInterval(SpawnTimer::tmr1, tmr1IntervalAt(variables.level));
    }
}

void Game::tmr2Timer() {
    if (variables.gameMode == gmAbout) {
        variables.aboutPage += 1;
        if (variables.aboutPage == aboutPageCount) {
            variables.aboutPage = 0;
        }
    }
    const bool playing = variables.gameMode == gmPlaying;
    if (variables.level > tmr2JoinsAbove && playing) {
        spawnBall(variables.level < tmr2FastFrom ? slowBall : fastBall);
    }
    if (variables.level > tmr2SecondAbove && playing) {
        spawnBall(variables.level < tmr2SecondFastFrom ? slowBall : fastBall);
    }
    // Whatever the mode: after a long game the about pages turn faster too.
    if (variables.level > tmr2QuickAbove && variables.level <= tmr2QuickestAbove) {
        world.setTimerInterval(SpawnTimer::tmr2, tmr2QuickMs);
    }
    if (variables.level > tmr2QuickestAbove) {
        world.setTimerInterval(SpawnTimer::tmr2, tmr2QuickestMs);
    }
}

void Game::tmr3Timer() {
    const bool playing = variables.gameMode == gmPlaying;
    if (variables.level > tmr3JoinsAbove && playing) {
        spawnBall(slowBall);
    }
    if (variables.level > tmr3SecondAbove && playing) {
        spawnBall(slowBall);
    }
}

// The watchdog may only ever raise unfairPlay; this game trusts its players, so it never does.
void Game::tmr4Timer() {}

void Game::fireShot(int x, int y) {
    variables.shotPending = 1;
    makeShot(*this, x, y);
}

void Game::moveSprites() {
    sprites.MoveAll(moveCount);
    sprites.PurgeDead();
}

void Game::drawSprites(SpriteCanvas& canvas) const {
    sprites.DrawAll(canvas);
}

Game::Placement Game::randomPlacement() {
    // Two statements, so that x is surely drawn first.
    const double x = world.randomBelow(placementWidth) + placementLeft;
    const double y = world.randomBelow(placementHeight) + placementTop;
    return {x, y};
}

void Game::spawnBall(double frameStep) {
    const Placement place = randomPlacement();
    makeBall(*this, place.x, place.y, frameStep);
}

} // namespace vintor
