#pragma once

#include "game.h"
#include "platform.h"
#include "replay_player.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vintor {

/// A watcher's hold on a record being played: where in it the game stands, how fast it runs,
/// a pause, and jumps to any moment of it. The game only ever goes forward, so a jump back
/// re-plays it from its start; a jump plays in virtual time, unheard and undrawn, and the sounds
/// go on from the moment it lands on.
class ReplayControls {
public:
    /// The speeds a record plays at, slowest first.
    static constexpr std::array<int, 3> speeds{1, 2, 4};
    /// How long the frame of the lost game stays, in the watcher's time, before the record ends.
    static constexpr std::int64_t lastFrameHoldMs = 2000;
    /// The most events of the record one frame plays, so that a frame's work stays a frame's:
    /// a game takes a few an ordinary frame; after a stall the viewing catches up over frames.
    static constexpr std::size_t mostEventsPerFrame = 64;
    /// The most events a frame re-plays while a jump lands: a minute or two of play, a few
    /// milliseconds of work, so that a jump over a long game takes a few frames and the line
    /// shows it going.
    static constexpr std::size_t mostEventsPerJumpFrame = 10'000;

    /// Starts the re-played game, its sounds and pointer shape going to `audience`. The record
    /// is read where it lies and must outlive the controls.
    ReplayControls(std::span<const std::uint8_t> record, Platform& audience);

    ReplayControls(const ReplayControls&) = delete;
    ReplayControls& operator=(const ReplayControls&) = delete;

    /// Why the record cannot be played (on); empty while it can.
    const std::string& failure() const { return player->failure(); }
    /// The time of the record's last tick.
    std::int64_t durationMs() const { return player->durationMs(); }
    /// Where the game stands, since the record's start.
    std::int64_t positionMs() const { return position; }

    bool paused() const { return isPaused; }
    /// Paused where it has landed: nothing changes on screen until a control is used.
    bool still() const { return isPaused && !isLanding; }
    void togglePause() { isPaused = !isPaused; }
    int speed() const { return speedFactor; }
    /// One of `speeds`; any other is taken as the nearest one below it, or the slowest.
    void setSpeed(int speed);
    /// The next speed of `speeds` up or down; none beyond the ends.
    void faster();
    void slower();

    /// `wallMs` of the watcher's time went by: the game plays on by that many times the speed,
    /// unless paused. False once the viewing is over: the record ran out and its last frame has
    /// stayed long enough, or the record turned out unreadable.
    bool advance(std::int64_t wallMs);

    /// Jumps to `ms` since the record's start, kept within the record: the game lands there over
    /// this and the next frames, unheard, and plays on from there once it has landed.
    void seek(std::int64_t ms);
    /// Whether a jump is still re-playing its way to where it goes.
    bool landing() const { return isLanding; }
    void jumpBy(std::int64_t ms) { seek(position + ms); }

    const Game& game() const { return player->game(); }
    /// The frame ticks the shown game has taken since its start.
    std::int64_t ticksPlayed() const { return player->ticksPlayed(); }

private:
    std::span<const std::uint8_t> record;
    Platform& audience;
    std::optional<ReplayPlayer> player;
    std::int64_t position = 0;
    /// Events due by `position` that the bound of a frame left for the next ones.
    bool eventsLeft = true;
    /// The watcher's time since the record ran out.
    std::int64_t heldMs = 0;
    int speedFactor = speeds.front();
    bool isPaused = false;
    bool isLanding = false;

    /// One frame's share of a jump's re-play; the sounds come back once it has landed.
    void land();
};

} // namespace vintor
