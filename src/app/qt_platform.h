#pragma once

#include "game/platform.h"

#include <array>
#include <random>

class QTimer;
class QWidget;

namespace vintor {

class ImageList;
class WaveList;

/// The game core's view of the window: sounds from the wave list, the playfield's pointer,
/// the spawn timers, the game's one random generator and the image list.
class QtPlatform : public Platform {
public:
    QtPlatform(WaveList& waves, const ImageList& images, QWidget& playfield,
               const std::array<QTimer*, 3>& spawnTimers);

    /// Seeds the random generator from the clock; once, at start-up.
    void seedFromClock();

    void startPlayback(std::string_view sound) override;
    void stopPlayback(std::string_view sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    int randomBelow(int n) override;
    void blockThread(int milliseconds) override;
    ImageFrames imageByName(std::string_view name) const override;
    ImageFrames imageAt(int index) const override;

private:
    WaveList& waves;
    const ImageList& images;
    QWidget& playfield;
    std::array<QTimer*, 3> spawnTimers;
    std::mt19937 generator;
};

} // namespace vintor
