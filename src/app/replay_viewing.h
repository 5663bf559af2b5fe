#pragma once

#include "game/game.h"
#include "game/platform.h"
#include "game/replay_player.h"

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

/// A game record played back on the playfield at the pace it was played: the record owns its
/// re-played game, the window only draws it and lets its sounds be heard.
class ReplayViewing {
public:
    /// How long the frame of the lost game stays before the viewing ends.
    static constexpr std::int64_t lastFrameHoldMs = 2000;
    /// The most events of the record one frame plays, so that a frame's work stays a frame's:
    /// a game takes a few an ordinary frame; after a stall the viewing catches up over frames.
    static constexpr std::size_t mostEventsPerFrame = 64;

    /// Starts the re-played game now; its sounds and pointer shape go to `audience`.
    ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption);

    ReplayViewing(const ReplayViewing&) = delete;
    ReplayViewing& operator=(const ReplayViewing&) = delete;

    /// Why the record cannot be played (on); empty while it can.
    const std::string& failure() const { return player.failure(); }

    /// Plays everything due by now; false once the viewing is over: the record ran out and its
    /// last frame has stayed long enough, or the record turned out unreadable.
    bool advance();

    const Game& game() const { return player.game(); }
    /// Names whose game this is, over the playfield.
    const QString& caption() const { return shownCaption; }

private:
    /// The player reads the record where it lies, so the record lives as long as the player.
    std::vector<std::uint8_t> record;
    ReplayPlayer player;
    QString shownCaption;
    QElapsedTimer sinceStart;
};

} // namespace vintor
