#include "browser_game.h"

#include "game/game_constants.h"

#include <algorithm>
#include <cmath>

namespace vintor {

BrowserGame::BrowserGame(BrowserOutput& output, std::uint64_t seed, double realMs)
    : output(output), startRealMs(realMs), nextWatchdogMs(fairPlayWatchdogMs), seeds(seed),
      running(*this) {
    // The window's timers start counting at start-up, before the title screen shows.
    setTimerInterval(SpawnTimer::main, mainSpawnerStartMs);
    setTimerInterval(SpawnTimer::extra, extraSpawnerStartMs);
    setTimerInterval(SpawnTimer::late, lateSpawnerStartMs);
    running.createBackground();
    running.enterTitle();
    nextTickMs = framePeriodMs;
}

std::int64_t BrowserGame::sinceStart(double realMs) const {
    return static_cast<std::int64_t>(std::floor(realMs - startRealMs));
}

void BrowserGame::frame(double realMs) {
    const std::int64_t realNowMs = sinceStart(realMs);
    if (realNowMs - nextTickMs > longestCatchUpMs) {
        // Held up for long: one tick now, the missed ones dropped.
        nextTickMs = realNowMs;
    }
    while (nextTickMs <= realNowMs) {
        fireTimersUntil(nextTickMs);
        nowMs = std::max(nowMs, nextTickMs);
        running.moveSprites();
        ++tickCount;
        // A hold inside the tick (none today) would put the next one after it.
        nextTickMs = std::max(nextTickMs, nowMs) + framePeriodMs;
    }
}

void BrowserGame::fireTimersUntil(std::int64_t untilMs) {
    for (;;) {
        const std::int64_t spawnerDueMs = spawnCountdowns.nextDueMs();
        const std::int64_t dueMs = std::min(spawnerDueMs, nextWatchdogMs);
        if (dueMs > untilMs) {
            return;
        }
        // A timer due during a hold fires once the hold is over: the clock never goes back.
        nowMs = std::max(nowMs, dueMs);
        if (nextWatchdogMs < spawnerDueMs) {
            // Like a window timer, it counts its next interval from when it fired.
            nextWatchdogMs = nowMs + fairPlayWatchdogMs;
            running.onFairPlayWatchdog();
        } else {
            running.onSpawnTimer(spawnCountdowns.fireNext(nowMs).timer);
        }
    }
}

void BrowserGame::press(int x, int y, double realMs) {
    // A press comes between two ticks; what it does takes its turn after the timers due before it.
    const std::int64_t pressMs = sinceStart(realMs);
    fireTimersUntil(pressMs);
    nowMs = std::max(nowMs, pressMs);
    pointerPressed(running, *this, x, y);
}

void BrowserGame::move(int x, int y) {
    pointerMoved(running.vars, x, y);
}

void BrowserGame::setTimerInterval(SpawnTimer timer, int milliseconds) {
    spawnCountdowns.setInterval(timer, milliseconds, nowMs);
}

GameTicket BrowserGame::newGameTicket() {
    return {seeds(), {}};
}

void BrowserGame::blockThread(int milliseconds) {
    // The page's thread cannot sleep: the game's clock moves on instead, and no tick or timer
    // runs until it is due by that clock.
    nowMs += milliseconds;
    nextTickMs = std::max(nextTickMs, nowMs);
}

void BrowserGame::toggleSound() {
    GameVariables& vars = running.vars;
    if (!vars.soundOn) {
        // Levels first, so the click and the music are heard.
        output.setSoundLevels(true);
        output.startPlayback(Sound::select);
        if (vars.gameMode > GameMode::playing) {
            output.startPlayback(Sound::titleMusic);
        }
        vars.soundOn = true;
        return;
    }
    // Looping and long sounds stop at once; the click starts before the levels drop, so it is
    // heard to its end like every one-shot already sounding.
    for (Sound sound : {Sound::titleMusic, Sound::miss, Sound::life, Sound::skip}) {
        output.stopPlayback(sound);
    }
    output.startPlayback(Sound::select);
    output.setSoundLevels(false);
    vars.soundOn = false;
}

} // namespace vintor
