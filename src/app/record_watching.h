#pragma once

#include "frame/frame_composer.h"
#include "game/platform.h"
#include "media/wave_list.h"
#include "playfield.h"
#include "replay_keys.h"
#include "replay_viewing.h"
#include "shown_game.h"

#include <QCursor>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QShortcut;

namespace vintor {

/// Watching a game record on the playfield, from its check to its end. While a record shows it
/// takes the field's presses and the frames: a press on its progress line jumps, a press
/// anywhere else or Esc ends it, its keys pause it, speed it up and jump. Meanwhile the window's
/// own game stands still, untouched, and comes back as it was, its title music with it.
class RecordWatching : public QObject, public ShownGame {
    Q_OBJECT
public:
    /// Watches on `field` of `window`, the watched game heard and pointing through `audience`;
    /// `ownGame` is the window's, whose sound switch the watched game's icon shows.
    RecordWatching(QWidget& window, Playfield& field, Platform& audience, WaveList& waves,
                   FrameComposer& composer, const Game& ownGame);

    /// A record shows on the playfield.
    bool showing() const { return watching != nullptr; }
    /// A record shows, paused: its screen stays as it is until the watcher acts.
    bool still() const { return watching && watching->controls().still(); }
    /// The record being played back; none while the window's own game shows.
    const ReplayViewing* viewing() const { return watching.get(); }

    // These come only while a record shows.
    void onPress(QPoint at) override;
    void onPointerMove(QPoint at) override;
    void onGameTimer(void (Game::*handler)()) override;
    /// A frame of the watched record, or the end of watching when the record is over.
    QRegion nextFrame(int frameRate) override;

    /// Plays a game record at the pace it was played, with its sounds, its HUD and `caption`,
    /// until it has ended and its last frame has stayed a moment, or the watcher ends it. The
    /// record is checked first, off the window's thread; one that fails its check or is
    /// unreadable is reported on standard error and nothing plays.
    void watch(std::vector<std::uint8_t> record, QString caption);

signals:
    /// A record failed its check: why, in the player's words.
    void refused(const QString& reason);
    /// The playfield will change: a record began to play, the watcher acted on it, or watching
    /// ended. A still screen must wake for it.
    void changing();
    /// Watching has ended and the window's own game shows again.
    void ended();

private:
    /// Plays a record that passed its check.
    void start(std::vector<std::uint8_t> record, const QString& caption);
    /// Back to the window's own game, as it was left.
    void stop();
    /// Ends every sound the watched game started.
    void silence();

    Playfield& field;
    Platform& audience;
    WaveList& waves;
    FrameComposer& composer;
    const Game& ownGame;
    /// The record being watched; none while the window's own game runs.
    std::unique_ptr<ReplayViewing> watching;
    /// Counts the records handed in for watching, so that only the latest one's check counts.
    std::uint64_t checks = 0;
    /// The pointer shape before watching; the re-played game sets its own meanwhile.
    QCursor cursorBefore;
    /// Esc ends watching, wherever the keyboard focus is.
    QShortcut* stopKey;
    /// Pause, speed and jumps of the watched record.
    ReplayKeys keys;
};

} // namespace vintor
