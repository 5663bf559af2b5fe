#pragma once

#include "game/game.h"
#include "game/platform.h"
#include "game/replay_controls.h"

#include <QElapsedTimer>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vintor {

/// Why a game record from a server is not played, in the player's words; empty when it may be.
/// The record is re-played first by the rules the score server's verifier applies, within the
/// same bounds of work, so that no record can hold the window: run it off the window's thread.
QString refusalToPlay(std::span<const std::uint8_t> record);

/// A game record played back on the playfield at the pace it was played, or as the watcher's
/// controls say: the record owns its re-played game, the window only draws it and lets its
/// sounds be heard.
class ReplayViewing {
public:
    /// Starts the re-played game now; its sounds and pointer shape go to `audience`.
    ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption);

    ReplayViewing(const ReplayViewing&) = delete;
    ReplayViewing& operator=(const ReplayViewing&) = delete;

    /// Why the record cannot be played (on); empty while it can.
    const std::string& failure() const { return watched.failure(); }

    /// Plays on by the time since the last advance, as the controls say; false once the viewing
    /// is over: the record ran out and its last frame has stayed long enough, or the record
    /// turned out unreadable.
    bool advance();

    const Game& game() const { return watched.game(); }
    /// Pause, speed and jumps.
    ReplayControls& controls() { return watched; }
    const ReplayControls& controls() const { return watched; }
    /// Names whose game this is, over the playfield.
    /// UTF-8, as the frame composer takes it.
    const std::string& caption() const { return shownCaption; }

private:
    /// The player reads the record where it lies, so the record lives as long as the player.
    std::vector<std::uint8_t> record;
    ReplayControls watched;
    std::string shownCaption;
    /// A steady clock: a changed wall clock must not skip or stall the game.
    QElapsedTimer sinceStart;
    std::int64_t lastAdvanceMs = 0;
    /// Whether the last advance found the viewing paused: the time since then was spent paused,
    /// however long a still screen slept through it.
    bool pausedAtLastAdvance = false;
};

} // namespace vintor
