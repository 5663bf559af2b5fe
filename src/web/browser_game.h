#pragma once

#include "game/game.h"
#include "game/platform.h"
#include "game/spawn_countdowns.h"
#include "frame/pointer_input.h"

#include <cstdint>
#include <random>

namespace vintor {

/// What the page does for the game: the sounds, the pointer's shape and the menu's ways out of
/// the playfield. The page's script implements it; tests record it.
class BrowserOutput {
public:
    virtual ~BrowserOutput() = default;

    virtual void startPlayback(Sound sound) = 0;
    virtual void stopPlayback(Sound sound) = 0;
    /// Every sound to full level (true) or to silence; one-shots already sounding keep theirs.
    virtual void setSoundLevels(bool full) = 0;
    virtual void setCursor(Cursor cursor) = 0;
    /// The menu's Exit: the page goes back to where the game was opened from.
    virtual void leaveGame() = 0;
    /// The menu's Records: the page shows the score server's table.
    virtual void openScorePage() = 0;
};

/// The game as the browser runs it: the page hands in the time of each animation frame, and the
/// game runs the 10 ms ticks and the window timers owed by then, in a clock of its own that
/// counts the ticks' fixed steps, so the game runs at one speed whatever the display's refresh
/// rate. A page held up for long (a hidden tab gets no animation frames) resumes where the real
/// clock is, without the ticks it missed, as the desktop's held window does: the timers due
/// meanwhile fire once, and the fair-play rule sees the stall.
class BrowserGame final : private Platform, private MenuActions {
public:
    /// The page can hold up the ticks this long and have them caught up at the next frame; a
    /// longer hold is a held window.
    static constexpr std::int64_t longestCatchUpMs = 100;

    /// The title screen, its timers counting from `realMs` of the page's clock; `seed` starts
    /// the generator of the games' seeds.
    BrowserGame(BrowserOutput& output, std::uint64_t seed, double realMs);

    /// An animation frame at `realMs`: runs every tick and timer firing owed by then.
    void frame(double realMs);
    /// A press on the playfield pixel (x, y) at `realMs`.
    void press(int x, int y, double realMs);
    /// The pointer moved to the playfield pixel (x, y).
    void move(int x, int y);

    Game& game() { return running; }
    /// Ticks run since the start.
    std::int64_t ticks() const { return tickCount; }

private:
    void startPlayback(Sound sound) override { output.startPlayback(sound); }
    void stopPlayback(Sound sound) override { output.stopPlayback(sound); }
    void setCursor(Cursor cursor) override { output.setCursor(cursor); }
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override;
    std::int64_t clockMs() override { return nowMs; }
    void blockThread(int milliseconds) override;

    void closeMainWindow() override { output.leaveGame(); }
    void openScorePage() override { output.openScorePage(); }
    void openSendForm() override {}
    void toggleSound() override;

    /// The page's clock in whole milliseconds since the game began.
    std::int64_t sinceStart(double realMs) const;
    /// Fires every timer due by `untilMs`, each when it is due or, held up, at once.
    void fireTimersUntil(std::int64_t untilMs);

    BrowserOutput& output;
    double startRealMs;
    /// The game's clock: where the last tick, firing, press or hold left it.
    std::int64_t nowMs = 0;
    /// When the next tick is due: one tick period after the last one.
    std::int64_t nextTickMs = 0;
    std::int64_t tickCount = 0;
    SpawnCountdowns spawnCountdowns{{SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late}};
    std::int64_t nextWatchdogMs;
    /// Draws the seeds of games started without a server's ticket.
    std::mt19937_64 seeds;
    Game running;
};

} // namespace vintor
