#pragma once

#include "game/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vintor::test {

/// A world without window or sound: it writes every effect the game asks for into one log,
/// holds the real image table, hands every game the same seed and tells the time it is told.
class FakePlatform : public Platform {
public:
    void startPlayback(std::string_view sound) override;
    void stopPlayback(std::string_view sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override { return {seed, ticket}; }
    std::int64_t clockMs() override { return nowMs; }
    void blockThread(int milliseconds) override;
    ImageFrames imageByName(std::string_view name) const override;
    ImageFrames imageAt(int index) const override;

    /// How often `entry` stands in the log.
    int logged(const std::string& entry) const;

    /// "play hit", "stop begin", "cursor CrossHair", "interval mainSpawner 900", "block 100".
    std::vector<std::string> log;
    /// The seed of every game started, and the ticket it comes with.
    std::uint64_t seed = 20240611;
    std::string ticket;
    std::int64_t nowMs = 0;
};

} // namespace vintor::test
