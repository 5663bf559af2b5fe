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
constexpr int mainSpawnerFastFrom = 10;
/// Main-spawner interval at level-up: 100 ms shorter per level, down to a floor.
constexpr int mainSpawnerBaseMs = 1100;
constexpr int mainSpawnerStepMs = 100;
constexpr int mainSpawnerFloorFromLevel = 8;
constexpr int mainSpawnerFloorMs = 400;
/// The extra spawner joins above level 1, with fast balls from level 15; its second ball
/// joins above level 16 and turns fast from level 31.
constexpr int extraSpawnerJoinsAbove = 1;
constexpr int extraSpawnerFastFrom = 15;
constexpr int extraSpawnerSecondAbove = 16;
constexpr int extraSpawnerSecondFastFrom = 31;
/// The extra spawner ticks every second above level 10 and twice a second above level 25.
constexpr int extraSpawnerQuickAbove = 10;
constexpr int extraSpawnerQuickMs = 1000;
constexpr int extraSpawnerQuickestAbove = 25;
constexpr int extraSpawnerQuickestMs = 500;
/// The late spawner joins above level 6 and doubles above level 25.
constexpr int lateSpawnerJoinsAbove = 6;
constexpr int lateSpawnerSecondAbove = 25;

/// The about pages 0..10 cycle on the extra spawner's ticks.
constexpr int aboutPageCount = 11;

/// Index of "result1"; "result3" and "result5" follow it.
constexpr int firstHitPopupEntry = 4;

/// Main spawns that complete a level.
int levelLength(int level) {
    return 2 * level + 20;
}

/// The main spawner's interval once `level` has been reached.
int mainSpawnerIntervalAt(int level) {
    return level < mainSpawnerFloorFromLevel ? mainSpawnerBaseMs - mainSpawnerStepMs * level
                                             : mainSpawnerFloorMs;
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

void Game::startGame() {
    world.stopPlayback("begin");
    world.startPlayback("select");
    world.blockThread(selectPauseMs);
    world.startPlayback("start");

    variables.startColor = white;
    variables.aboutColor = white;
    variables.exitColor = white;

    world.setTimerInterval(SpawnTimer::main, mainSpawnerStartMs);
    world.setTimerInterval(SpawnTimer::extra, extraSpawnerStartMs);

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

void Game::onMainSpawner() {
    if (variables.gameMode > gmPlaying) {
        world.setCursor(Cursor::Arrow);
    }
    if (variables.gameMode != gmPlaying) {
        return;
    }
    world.setCursor(Cursor::CrossHair);
    variables.bonusRoll = world.randomBelow(bonusRollRange);
    variables.levelSpawns += 1;
    spawnBall(variables.level < mainSpawnerFastFrom ? slowBall : fastBall);
    if (variables.bonusRoll == bonusRollWinner) {
        const Placement place = randomPlacement();
        makeBonus(*this, place.x, place.y);
    }
    if (variables.levelSpawns == levelLength(variables.level)) {
        variables.levelSpawns = 0;
        variables.level += 1;
        world.startPlayback("levelup");
        world.setTimerInterval(SpawnTimer::main, mainSpawnerIntervalAt(variables.level));
    }
}

void Game::onExtraSpawner() {
    if (variables.gameMode == gmAbout) {
        variables.aboutPage += 1;
        if (variables.aboutPage == aboutPageCount) {
            variables.aboutPage = 0;
        }
    }
    const bool playing = variables.gameMode == gmPlaying;
    if (variables.level > extraSpawnerJoinsAbove && playing) {
        spawnBall(variables.level < extraSpawnerFastFrom ? slowBall : fastBall);
    }
    if (variables.level > extraSpawnerSecondAbove && playing) {
        spawnBall(variables.level < extraSpawnerSecondFastFrom ? slowBall : fastBall);
    }
    // Whatever the mode: after a long game the about pages turn faster too.
    if (variables.level > extraSpawnerQuickAbove && variables.level <= extraSpawnerQuickestAbove) {
        world.setTimerInterval(SpawnTimer::extra, extraSpawnerQuickMs);
    }
    if (variables.level > extraSpawnerQuickestAbove) {
        world.setTimerInterval(SpawnTimer::extra, extraSpawnerQuickestMs);
    }
}

void Game::onLateSpawner() {
    const bool playing = variables.gameMode == gmPlaying;
    if (variables.level > lateSpawnerJoinsAbove && playing) {
        spawnBall(slowBall);
    }
    if (variables.level > lateSpawnerSecondAbove && playing) {
        spawnBall(slowBall);
    }
}

// The watchdog may only ever raise unfairPlay; this game trusts its players, so it never does.
void Game::onFairPlayWatchdog() {}

void Game::fireShot(int x, int y) {
    variables.shotPending = 1;
    makeShot(*this, x, y);
}

void Game::moveSprites() {
    sprites.moveAll(moveCount);
    sprites.purgeDead();
}

void Game::drawSprites(SpriteCanvas& canvas) const {
    sprites.drawAll(canvas);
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
