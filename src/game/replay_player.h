#pragma once

#include "game.h"
#include "platform.h"
#include "replay_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vintor {

/// The world of a re-played game: the record's seed, the record's times as its clock, the
/// pictures' sizes of the core, and the spawn timers left to the record. Sounds and the pointer
/// shape go to an audience, if there is one.
class ReplayPlatform final : public Platform {
public:
    ReplayPlatform(std::uint64_t seed, Platform* audience);

    /// The time of the event being played.
    void setNow(std::int64_t ms) { nowMs = ms; }
    /// Sends sounds and the pointer shape to `audience` from now on; none silences them. A new
    /// audience is shown the pointer shape the game last asked for.
    void setAudience(Platform* audience);

    void startPlayback(Sound sound) override;
    void stopPlayback(Sound sound) override;
    void setCursor(Cursor shape) override;
    void setTimerInterval(SpawnTimer timer, int milliseconds) override;
    GameTicket newGameTicket() override { return {seed, {}}; }
    std::int64_t clockMs() override { return nowMs; }
    void blockThread(int milliseconds) override;

private:
    std::uint64_t seed;
    Platform* audience;
    std::int64_t nowMs = 0;
    std::optional<Cursor> cursor;
};

/// Plays a record through the game core: the same start, the same events in the same order.
/// The window shows a record at its own pace with playUntil; a check walks it with next and
/// apply, looking at each event before the game takes it.
class ReplayPlayer {
public:
    /// Reads the header and starts the game; an unreadable record leaves the reason in
    /// failure() and plays nothing.
    explicit ReplayPlayer(std::span<const std::uint8_t> record, Platform* audience = nullptr);

    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// Why the record cannot be played (on); empty while it can.
    const std::string& failure() const { return reader.failure(); }
    /// The time of the last tick, when the game was lost.
    std::int64_t durationMs() const { return reader.header().durationMs; }

    /// The next event, not yet taken by the game; nothing at the end or on a failure.
    std::optional<ReplayEvent> next();
    /// Lets the game take an event, at its time.
    void apply(const ReplayEvent& event);

    /// Plays the events due at `ms` since the start or before, at most `mostEvents` of them
    /// (the rest wait for the next call); false once the record is over.
    bool playUntil(std::int64_t ms, std::size_t mostEvents = SIZE_MAX);

    /// Where the game's sounds and pointer shape go; none plays it silently.
    void setAudience(Platform* audience) { platform.setAudience(audience); }
    /// The frame ticks the game has taken so far.
    std::int64_t ticksPlayed() const { return ticks; }
    /// The events the game has taken so far, ticks among them.
    std::int64_t eventsPlayed() const { return events; }

    /// The game being played, to draw and to read.
    const Game& game() const { return played; }

private:
    ReplayReader reader;
    ReplayPlatform platform;
    Game played;
    /// An event read by playUntil but not yet due.
    std::optional<ReplayEvent> ahead;
    std::int64_t ticks = 0;
    std::int64_t events = 0;
};

} // namespace vintor
