#pragma once

#include "game/platform.h"

#include <QElapsedTimer>
#include <array>
#include <optional>
#include <random>

class QTimer;
class QWidget;

namespace vintor {

class ImageList;
class WaveList;

/// The game core's view of the window: sounds from the wave list, the playfield's pointer,
/// the spawn timers, the start-up generator of the games' seeds, a steady clock and the image list.
class QtPlatform : public Platform {
public:
    QtPlatform(WaveList& waves, const ImageList& images, QWidget& playfield,
               const std::array<QTimer*, 3>& spawnTimers);

    /// Seeds the random generator from the clock; once, at start-up.
    void seedFromClock();
    /// A score server's ticket for the next game, replacing any held before.
    void holdTicket(GameTicket ticket) { heldTicket = std::move(ticket); }
    /// Whether a ticket waits for the next game.
    bool holdsTicket() const { return heldTicket.has_value(); }

    void startPlayback(std::string_view sound) override;
    void stopPlayback(std::string_view sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override;
    std::int64_t clockMs() override;
    void blockThread(int milliseconds) override;
    ImageFrames imageByName(std::string_view name) const override;
    ImageFrames imageAt(int index) const override;

private:
    WaveList& waves;
    const ImageList& images;
    QWidget& playfield;
    std::array<QTimer*, 3> spawnTimers;
    std::mt19937_64 generator;
    std::optional<GameTicket> heldTicket;
    QElapsedTimer clock;
};

} // namespace vintor
