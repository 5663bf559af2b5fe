#pragma once

#include "game/platform.h"

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace vintor::test {

/// A world without window or sound: it writes every effect the game asks for into one log,
/// holds the real image table, and hands out scripted random numbers, then seeded ones.
class FakePlatform : public Platform {
public:
    void startPlayback(std::string_view sound) override;
    void stopPlayback(std::string_view sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    int randomBelow(int n) override;
    void blockThread(int milliseconds) override;
    ImageFrames imageByName(std::string_view name) const override;
    ImageFrames imageAt(int index) const override;

    /// How often `entry` stands in the log.
    int logged(const std::string& entry) const;

    /// "play hit", "stop begin", "cursor CrossHair", "interval mainSpawner 900", "block 100".
    std::vector<std::string> log;
    /// The n of every random draw, in order.
    std::vector<int> draws;
    /// Served before the seeded generator; each must lie below the n asked for.
    std::deque<int> scriptedRandoms;

private:
    std::mt19937 generator{20240611};
};

} // namespace vintor::test
