#include "qt_platform.h"

#include "game/spawn_countdowns.h"
#include "media/wave_list.h"

#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <utility>

namespace vintor {

QtPlatform::QtPlatform(WaveList& waves, QWidget& playfield,
                       const std::array<QTimer*, 3>& spawnTimers)
    : waves(waves), playfield(playfield), spawnTimers(spawnTimers) {
    clock.start();
}

void QtPlatform::seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator.seed(static_cast<std::mt19937_64::result_type>(now.count()));
}

void QtPlatform::startPlayback(Sound sound) {
    waves.startPlayback(waves.entryOf(sound));
}

void QtPlatform::stopPlayback(Sound sound) {
    waves.stopPlayback(waves.entryOf(sound));
}

void QtPlatform::setCursor(Cursor cursor) {
    playfield.setCursor(cursor == Cursor::CrossHair ? Qt::CrossCursor : Qt::ArrowCursor);
}

void QtPlatform::setTimerInterval(SpawnTimer timer, int milliseconds) {
    QTimer& spawner = *spawnTimers[static_cast<std::size_t>(timer)];
    // QTimer restarts its countdown on every setInterval, even to the same value, which the
    // game's rule does not.
    if (restartsCountdown(spawner.interval(), milliseconds)) {
        spawner.setInterval(milliseconds);
    }
    if (!spawner.isActive()) {
        spawner.start();
    }
}

// A ticket serves one game; without one the game plays all the same, on a seed of its own.
GameTicket QtPlatform::newGameTicket() {
    if (heldTicket) {
        return *std::exchange(heldTicket, std::nullopt);
    }
    return {generator(), {}};
}

std::int64_t QtPlatform::clockMs() {
    return clock.elapsed();
}

void QtPlatform::blockThread(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace vintor
