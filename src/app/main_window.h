#pragma once

#include "frame_composer.h"
#include "frame_ticker.h"
#include "game/game.h"
#include "media/image_list.h"
#include "media/sound_output.h"
#include "media/wave_list.h"
#include "playfield.h"
#include "qt_platform.h"
#include "replay_keys.h"
#include "replay_viewing.h"
#include "scores/score_board.h"
#include "screen/overlay.h"
#include "screen/pointer_input.h"

#include <QCursor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QShortcut;

namespace vintor {

/// Where a window of `size` goes on a screen's `available` area: centred, but never with its
/// top-left corner outside the area, so that its title bar can always be reached.
QPoint placeInside(const QRect& available, QSize size);

/// The game's one window: the playfield, the pictures and sounds, the timers, the game itself.
class MainWindow : public QWidget, private MenuActions {
    Q_OBJECT
public:
    /// Makes every component, opens the sound output, then runs startUp.
    MainWindow();

    Game& runningGame() { return game; }
    Playfield& playfieldWidget() { return *playfield; }
    const ImageList& images() const { return imageList; }
    const SoundOutput& sound() const { return soundOutput; }
    ScoreBoard& scoreBoard() { return scores; }
    int frameRate() const { return frameTicker.frameRate(); }
    const FrameTicker& ticker() const { return frameTicker; }
    /// The game record being played back on the playfield; none while the window's own game
    /// shows.
    const ReplayViewing* replayViewing() const { return watching.get(); }

    /// The frame tick's body: the sprites move, then the frame is composed and shown where it
    /// changed.
    void frameTick();

    /// Shows the window in the mode the player last chose: full screen, or the window.
    void showInChosenMode();
    /// Full screen shows the field scaled up and centred on black; the window shows it as it
    /// is. The choice is remembered for the next start.
    void setFullScreen(bool on);

public slots:
    /// Plays a game record on the playfield at the pace it was played, with its sounds, its HUD
    /// and "Повтор: <name>", until it has ended and its last frame has stayed a moment, or a
    /// click off its progress line or Esc ends it. Its keys pause it, speed it up and jump.
    /// Meanwhile the window's own game stands still, untouched, and comes back as it was. The
    /// record is checked first, off the window's thread; one that fails its check or is
    /// unreadable is reported on standard error, the table says why, and nothing plays.
    void watchReplay(std::vector<std::uint8_t> record, QString playerName);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The start-up sequence; runs once, before the window is shown.
    void startUp();
    /// The display starts: the pictures are converted for it and the frames begin.
    void startDisplay();
    /// Silences the game while another application is active.
    void muteUnlessActive(Qt::ApplicationState state);
    /// Makes `timer` run `handler` of the game every `milliseconds`.
    void setUpTimer(QTimer& timer, int milliseconds, void (Game::*handler)());
    /// Plays a record that passed its check.
    void startWatching(std::vector<std::uint8_t> record, const QString& playerName);
    /// A frame of the watched record, or the end of watching when the record is over.
    void showReplayFrame();
    /// Back to the window's own game, as it was left.
    void stopWatching();
    /// Ends every sound the watched game started.
    void silenceWatchedGame();
    /// A ticket from the score server waits for the next game, until it grows too old.
    void holdTicket(GameTicket ticket);
    /// The score board's widgets go where the field shows their place, at its scale.
    void placeFieldWidgets(const FieldScaling& scaling);

    void closeMainWindow() override;
    void openScorePage() override;
    void openSendForm() override;
    void toggleSound() override;

    ImageList imageList;
    SoundOutput soundOutput;
    WaveList waveList;
    Playfield* playfield;
    QTimer mainSpawner;
    QTimer extraSpawner;
    QTimer lateSpawner;
    QTimer fairPlayWatchdog;
    /// Runs while a ticket is held; at its end the ticket is too old to start a game from.
    QTimer ticketRenewal;
    QtPlatform platform;
    Game game;
    /// Made after the playfield, so its widgets lie above it; asks for the games' tickets too.
    ScoreBoard scores;
    Overlay overlay;
    FrameComposer frameComposer;
    FrameTicker frameTicker;
    /// The record being watched; none while the window's own game runs.
    std::unique_ptr<ReplayViewing> watching;
    /// Counts the records handed in for watching, so that only the latest one's check counts.
    std::uint64_t replayChecks = 0;
    /// The pointer shape before watching; the re-played game sets its own meanwhile.
    QCursor cursorBeforeWatching;
    /// Esc ends watching, wherever the keyboard focus is.
    QShortcut* stopWatchingKey;
    /// Pause, speed and jumps of the watched record.
    ReplayKeys replayKeys;
    /// F11 and Alt+Enter switch between full screen and the window.
    QShortcut* fullScreenKey;
    /// A widget over the field, with its place and font at the field's own size.
    struct FieldWidget {
        QWidget* widget;
        QRect area;
        QFont font;
    };
    std::vector<FieldWidget> fieldWidgets;
};

} // namespace vintor
