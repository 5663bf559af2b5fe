#include "qt_platform.h"

#include "media/image_list.h"
#include "media/wave_list.h"

#include <utility>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace vintor {

namespace {

ImageFrames framesOf(const ImageEntry& entry) {
    return {entry.index, entry.frameWidth(), entry.frameHeight(), entry.frameCount()};
}

} // namespace

QtPlatform::QtPlatform(WaveList& waves, const ImageList& images, QWidget& playfield,
                       const std::array<QTimer*, 3>& spawnTimers)
    : waves(waves), images(images), playfield(playfield), spawnTimers(spawnTimers) {
    clock.start();
}

void QtPlatform::seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator.seed(static_cast<std::mt19937_64::result_type>(now.count()));
}

void QtPlatform::startPlayback(std::string_view sound) {
    waves.startPlayback(waves.entryByName(sound));
}

void QtPlatform::stopPlayback(std::string_view sound) {
    waves.stopPlayback(waves.entryByName(sound));
}

void QtPlatform::setCursor(Cursor cursor) {
    playfield.setCursor(cursor == Cursor::CrossHair ? Qt::CrossCursor : Qt::ArrowCursor);
}

void QtPlatform::setTimerInterval(SpawnTimer timer, int milliseconds) {
    QTimer& spawner = *spawnTimers[static_cast<std::size_t>(timer)];
    // QTimer restarts its countdown on every setInterval, even to the same value; a spawner
    // told its own interval again must keep counting down.
    if (spawner.interval() != milliseconds) {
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

ImageFrames QtPlatform::imageByName(std::string_view name) const {
    return framesOf(images.entryByName(name));
}

ImageFrames QtPlatform::imageAt(int index) const {
    return framesOf(images.entryAt(index));
}

} // namespace vintor
