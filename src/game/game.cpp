#include "game.h"

#include "assets.h"
#include "replay_format.h"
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
// A record holds no more spawner firings than timers this quick can make.
static_assert(mainSpawnerFloorMs >= shortestSpawnIntervalMs &&
              extraSpawnerQuickestMs >= shortestSpawnIntervalMs &&
              lateSpawnerStartMs >= shortestSpawnIntervalMs);
/// The late spawner joins above level 6 and doubles above level 25.
constexpr int lateSpawnerJoinsAbove = 6;
constexpr int lateSpawnerSecondAbove = 25;

/// The about pages 0..10 cycle on the extra spawner's ticks.
constexpr int aboutPageCount = 11;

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

Game::Game(Platform& platform) : platform(platform) {}

void Game::createBackground() {
    makeBackground(*this);
}

void Game::enterTitle() {
    vars.startColour = black;
    vars.aboutColour = black;
    vars.exitColour = black;
    vars.recordsColour = black;
    vars.sendColour = black;
    vars.gameMode = GameMode::title;
    vars.soundOn = true;
    platform.startPlayback(Sound::titleMusic);
}

void Game::startGame() {
    const std::int64_t startedMs = platform.clockMs();
    GameTicket ticket = platform.newGameTicket();
    random.seed(ticket.seed);
    recorder.begin(startedMs, std::move(ticket), flyingShots(sprites));
    fairPlay.start(startedMs);

    platform.stopPlayback(Sound::titleMusic);
    platform.startPlayback(Sound::select);
    platform.blockThread(selectPauseMs);
    fairPlay.blocked(startedMs, startedMs + selectPauseMs);
    platform.startPlayback(Sound::start);

    vars.startColour = white;
    vars.aboutColour = white;
    vars.exitColour = white;

    setSpawnInterval(SpawnTimer::main, mainSpawnerStartMs);
    setSpawnInterval(SpawnTimer::extra, extraSpawnerStartMs);

    vars.gameMode = GameMode::playing;
    platform.setCursor(Cursor::CrossHair);

    vars.shotPending = false;
    vars.lives = startLives;
    vars.level = firstLevel;
    vars.misses = 0;
    vars.skipped = 0;
    vars.score = 0;
    vars.levelSpawns = 0;
    vars.unfairPlay = false;
    vars.hits = 0;
}

void Game::onMainSpawner() {
    spawnerFired(SpawnTimer::main, ReplayEventKind::mainSpawner);
    if (vars.gameMode > GameMode::playing) {
        platform.setCursor(Cursor::Arrow);
    }
    if (vars.gameMode != GameMode::playing) {
        return;
    }
    platform.setCursor(Cursor::CrossHair);
    vars.bonusRoll = random.below(bonusRollRange);
    vars.levelSpawns += 1;
    spawnBall(vars.level < mainSpawnerFastFrom ? slowBall : fastBall);
    if (vars.bonusRoll == bonusRollWinner) {
        const Placement place = randomPlacement();
        makeBonus(*this, place.x, place.y);
    }
    if (vars.levelSpawns == levelLength(vars.level)) {
        vars.levelSpawns = 0;
        vars.level += 1;
        platform.startPlayback(Sound::levelUp);
        setSpawnInterval(SpawnTimer::main, mainSpawnerIntervalAt(vars.level));
    }
}

void Game::onExtraSpawner() {
    spawnerFired(SpawnTimer::extra, ReplayEventKind::extraSpawner);
    if (vars.gameMode == GameMode::about) {
        vars.aboutPage += 1;
        if (vars.aboutPage == aboutPageCount) {
            vars.aboutPage = 0;
        }
    }
    const bool playing = vars.gameMode == GameMode::playing;
    if (vars.level > extraSpawnerJoinsAbove && playing) {
        spawnBall(vars.level < extraSpawnerFastFrom ? slowBall : fastBall);
    }
    if (vars.level > extraSpawnerSecondAbove && playing) {
        spawnBall(vars.level < extraSpawnerSecondFastFrom ? slowBall : fastBall);
    }
    // Whatever the mode: after a long game the about pages turn faster too.
    if (vars.level > extraSpawnerQuickAbove && vars.level <= extraSpawnerQuickestAbove) {
        setSpawnInterval(SpawnTimer::extra, extraSpawnerQuickMs);
    }
    if (vars.level > extraSpawnerQuickestAbove) {
        setSpawnInterval(SpawnTimer::extra, extraSpawnerQuickestMs);
    }
}

void Game::onLateSpawner() {
    spawnerFired(SpawnTimer::late, ReplayEventKind::lateSpawner);
    const bool playing = vars.gameMode == GameMode::playing;
    if (vars.level > lateSpawnerJoinsAbove && playing) {
        spawnBall(slowBall);
    }
    if (vars.level > lateSpawnerSecondAbove && playing) {
        spawnBall(slowBall);
    }
}

// The watchdog only ever raises unfairPlay; the rule it applies is the one the score server
// holds a game's record against, so a game it lets through is one the server can verify.
void Game::onFairPlayWatchdog() {
    if (vars.gameMode == GameMode::playing) {
        fairPlay.check(platform.clockMs());
    }
    if (fairPlay.breach()) {
        vars.unfairPlay = true;
    }
}

void Game::onSpawnTimer(SpawnTimer timer) {
    switch (timer) {
    case SpawnTimer::main:
        onMainSpawner();
        break;
    case SpawnTimer::extra:
        onExtraSpawner();
        break;
    case SpawnTimer::late:
        onLateSpawner();
        break;
    }
}

void Game::fireShot(int x, int y) {
    record(ReplayEventKind::shot, x, y);
    vars.shotPending = true;
    makeShot(*this, x, y);
}

void Game::soundIconPressed() {
    record(ReplayEventKind::soundIcon);
    vars.shotPending = false;
}

void Game::moveSprites() {
    if (vars.gameMode == GameMode::playing) {
        fairPlay.ticked(platform.clockMs());
    }
    if (recorder.recording()) {
        recorder.tick(platform.clockMs());
    }
    sprites.moveAll(moveCount);
    sprites.purgeDead();
    // The record ends with the tick that lost the game.
    if (recorder.recording() && vars.gameMode != GameMode::playing) {
        recorder.finish();
    }
}

bool Game::inPlay() const {
    return vars.gameMode == GameMode::playing || recorder.recording();
}

bool Game::isStill() const {
    return !inPlay() && sprites.allStill();
}

bool Game::spawnerActs(SpawnTimer timer) const {
    switch (timer) {
    case SpawnTimer::main:
        // Outside play it only sets the arrow pointer, which every way out of play has set.
        return inPlay();
    case SpawnTimer::extra:
        // It turns the about pages, and after a long game it sets its own interval in any mode.
        return inPlay() || vars.gameMode == GameMode::about || vars.level > extraSpawnerQuickAbove;
    case SpawnTimer::late:
        return inPlay();
    }
    return true;
}

bool Game::watchdogActs() const {
    // A breach found by the last tick of a game shows on the result panel at the next look.
    return inPlay() || (fairPlay.breach() && !vars.unfairPlay);
}

void Game::spawnerFired(SpawnTimer timer, ReplayEventKind kind) {
    record(kind);
    if (vars.gameMode == GameMode::playing) {
        fairPlay.fired(timer, platform.clockMs());
    }
}

void Game::setSpawnInterval(SpawnTimer timer, int milliseconds) {
    platform.setTimerInterval(timer, milliseconds);
    fairPlay.intervalSet(timer, milliseconds, platform.clockMs());
}

void Game::record(ReplayEventKind kind, int x, int y) {
    if (recorder.recording()) {
        recorder.add(kind, platform.clockMs(), x, y);
    }
}

void Game::drawSprites(SpriteCanvas& canvas) const {
    sprites.drawAll(canvas);
}

Game::Placement Game::randomPlacement() {
    // Two statements, so that x is surely drawn first.
    const double x = random.below(placementWidth) + placementLeft;
    const double y = random.below(placementHeight) + placementTop;
    return {x, y};
}

void Game::spawnBall(double frameStep) {
    const Placement place = randomPlacement();
    makeBall(*this, place.x, place.y, frameStep);
}

} // namespace vintor
