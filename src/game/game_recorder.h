#pragma once

#include "replay_format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vintor {

/// Records one game from its start to its loss: whatever enters the core, with its time on the
/// platform's clock. A game that outgrows the limits of a record is dropped, not cut.
class GameRecorder {
public:
    void begin(std::int64_t clockMs, GameTicket ticket, std::vector<LeftoverShot> leftoverShots);
    void tick(std::int64_t clockMs);
    /// Any event but a tick.
    void add(ReplayEventKind kind, std::int64_t clockMs, int x = 0, int y = 0);
    /// The game was lost in the last tick.
    void finish();

    bool recording() const { return writer.has_value(); }
    /// The record of the last game lost; empty while a game runs or when it was too long.
    const std::vector<std::uint8_t>& finished() const { return record; }

private:
    /// The time since the start, or nothing once the game has grown too long to record.
    std::optional<std::int64_t> sinceStart(std::int64_t clockMs);

    std::optional<ReplayWriter> writer;
    std::int64_t startMs = 0;
    std::int64_t lastTickMs = 0;
    std::vector<std::uint8_t> record;
};

} // namespace vintor
