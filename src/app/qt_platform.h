#pragma once

#include "game/platform.h"

#include <QElapsedTimer>
#include <array>
#include <optional>
#include <random>

class QTimer;
class QWidget;

namespace vintor {

class WaveList;

/// The game core's view of the window: sounds from the wave list, the playfield's pointer,
/// the spawn timers, the start-up generator of the games' seeds and a steady clock.
class QtPlatform : public Platform {
public:
    QtPlatform(WaveList& waves, QWidget& playfield, const std::array<QTimer*, 3>& spawnTimers);

    /// Seeds the random generator from the clock; once, at start-up.
    void seedFromClock();
    /// A score server's ticket for the next game, replacing any held before.
    void holdTicket(GameTicket ticket) { heldTicket = std::move(ticket); }
    /// Whether a ticket waits for the next game.
    bool holdsTicket() const { return heldTicket.has_value(); }
    /// Lets go of a held ticket: the next game draws a seed of its own unless another comes.
    void dropTicket() { heldTicket.reset(); }

    void startPlayback(Sound sound) override;
    void stopPlayback(Sound sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override;
    std::int64_t clockMs() override;
    void blockThread(int milliseconds) override;

private:
    WaveList& waves;
    QWidget& playfield;
    std::array<QTimer*, 3> spawnTimers;
    std::mt19937_64 generator;
    std::optional<GameTicket> heldTicket;
    QElapsedTimer clock;
};

} // namespace vintor
