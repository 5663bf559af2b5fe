#pragma once

#include "game_constants.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vintor {

/// The first byte of every record: the layout below. Records of another layout are not read.
inline constexpr std::uint8_t replayFormatVersion = 2;
/// A record above this size is refused unread.
inline constexpr std::size_t maxRecordBytes = std::size_t{1} << 20U;
/// A game longer than this is neither recorded nor re-played: two hours.
inline constexpr std::int64_t maxGameMs = std::int64_t{2} * 60 * 60 * 1000;
/// Presses that fit between two frame ticks; no hand clicks faster.
inline constexpr int maxPressesBetweenTicks = 8;
/// Spawner firings a record may hold by a time: the three timers at their quickest, and a few
/// more for firings held up and then bunched by a busy machine. More would be a record made to
/// fill the field with balls faster than any game, and stall whoever plays it back.
inline constexpr std::int64_t mostSpawnsBy(std::int64_t timeMs) {
    constexpr int spawnTimers = 3;
    constexpr int bunched = 2 * spawnTimers;
    return bunched + spawnTimers * timeMs / shortestSpawnIntervalMs;
}
/// Shots still flying from before the start: the press on "Начать игру" and what a fast hand
/// presses in the 12 ticks a shot flies before it, at 20 presses a second.
inline constexpr int maxLeftoverShots = 4;
/// A score server's ticket is a short text; a longer one is no ticket.
inline constexpr std::size_t maxTicketBytes = 128;

/// What enters the game core during play.
enum class ReplayEventKind : std::uint8_t {
    mainSpawner,
    extraSpawner,
    lateSpawner,
    /// A press during play, at the pressed pixel.
    shot,
    /// The same press fell on the loudspeaker.
    soundIcon,
    tick,
};

/// One event at its time in milliseconds since the game started. Of the ticks between two other
/// events only the last one's time and the longest wait before one are kept: read back, the
/// first of them comes after that longest wait and the rest are spread evenly up to the last.
struct ReplayEvent {
    ReplayEventKind kind = ReplayEventKind::tick;
    std::int64_t timeMs = 0;
    int x = 0;
    int y = 0;

    bool operator==(const ReplayEvent&) const = default;
};

/// A shot still flying from the game before, which can hit in the new one: its pressed pixel
/// and its animation position in quarters (its positions are exact multiples of 0.25).
struct LeftoverShot {
    int x = 0;
    int y = 0;
    int quarters = 0;

    bool operator==(const LeftoverShot&) const = default;
};

/// What a record says before its events.
struct ReplayHeader {
    std::uint64_t seed = 0;
    /// The score server's ticket the seed came with; empty for a seed of the game's own.
    std::string ticket;
    /// The time of the last tick, in which the game was lost.
    std::int64_t durationMs = 0;
    std::vector<LeftoverShot> leftoverShots;
};

/// Writes a record event by event; the header goes in front when it is finished.
class ReplayWriter {
public:
    ReplayWriter(GameTicket ticket, std::vector<LeftoverShot> leftoverShots);

    void tick(std::int64_t timeMs);
    /// Any event, no earlier than the one before; a tick's time is not kept.
    void add(const ReplayEvent& event);
    /// The whole record, whose last tick came at `endMs`.
    std::vector<std::uint8_t> finish(std::int64_t endMs) const;

    /// The bytes of the events so far.
    std::size_t size() const { return events.size(); }

private:
    /// The ticks since the last event and the time since it make the front of every event.
    void putGap(std::vector<std::uint8_t>& out, unsigned code, std::int64_t timeMs) const;

    GameTicket ticket;
    std::vector<LeftoverShot> leftoverShots;
    std::vector<std::uint8_t> events;
    std::int64_t lastMs = 0;
    std::int64_t ticks = 0;
    std::int64_t lastTickMs = 0;
    /// The longest wait for a tick among the ticks since the last event.
    std::int64_t longestWaitMs = 0;
};

/// Reads a record one event at a time, ticks one by one. It never trusts a count or a time of
/// the record: each is checked against the limits above before it is used, and whatever does
/// not fit ends the reading with the reason.
class ReplayReader {
public:
    /// Reads the header; an unreadable one leaves the reason in failure().
    explicit ReplayReader(std::span<const std::uint8_t> record);

    const ReplayHeader& header() const { return head; }
    /// Why the record cannot be played on; empty while it can.
    const std::string& failure() const { return reason; }
    /// The bytes found after the game's end, which a record as the game writes it has none of.
    std::size_t bytesPastEnd() const { return pastEnd; }

    /// The next event; nothing once the last tick has been read, or on a failure.
    std::optional<ReplayEvent> next();

private:
    bool readHeader();
    bool readEvent();
    /// The times of the `ticks` ticks before the event at `timeMs`.
    bool readTickTimes(std::int64_t ticks, std::int64_t timeMs, std::size_t start);
    bool fail(std::string why);
    std::optional<std::uint64_t> varint();
    std::optional<std::uint8_t> byte();

    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    ReplayHeader head;
    std::string reason;
    bool ended = false;
    std::size_t pastEnd = 0;

    /// The stretch being read: its ticks, then its event.
    std::int64_t firstTickMs = 0;
    std::int64_t lastTickMs = 0;
    std::int64_t eventMs = 0;
    std::int64_t gapTicks = 0;
    std::int64_t ticksGiven = 0;
    std::optional<ReplayEvent> pending;
    int pressesSinceTick = 0;
    std::int64_t spawns = 0;
};

} // namespace vintor
