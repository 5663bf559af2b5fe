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
    void startPlayback(Sound sound) override;
    void stopPlayback(Sound sound) override;
    void setCursor(Cursor cursor) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override { return {seed, ticket}; }
    std::int64_t clockMs() override { return nowMs; }
    void blockThread(int milliseconds) override;

    /// How often `entry` stands in the log.
    int logged(const std::string& entry) const;

    /// "play hit", "stop titleMusic", "cursor CrossHair", "interval mainSpawner 900", "block 100".
    std::vector<std::string> log;
    /// The seed of every game started, and the ticket it comes with.
    std::uint64_t seed = 20240611;
    std::string ticket;
    std::int64_t nowMs = 0;
};

} // namespace vintor::test
