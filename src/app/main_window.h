#pragma once

#include "field_widgets.h"
#include "frame/frame_composer.h"
#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "frame/pointer_input.h"
#include "frame_ticker.h"
#include "full_screen_mode.h"
#include "game/game.h"
#include "media/image_list.h"
#include "media/sound_output.h"
#include "media/wave_list.h"
#include "playfield.h"
#include "qt_platform.h"
#include "record_watching.h"
#include "scores/score_board.h"
#include "shown_game.h"
#include "ticket_renewal.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace vintor {

/// Where a window of `size` goes on a screen's `available` area: centred, but never with its
/// top-left corner outside the area, so that its title bar can always be reached.
QPoint placeInside(const QRect& available, QSize size);

/// The game's one window: the playfield, the pictures and sounds, the timers, the game itself.
/// The window's own game is the one shown until a record is watched.
class MainWindow : public QWidget, private MenuActions, private ShownGame {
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
    /// The game records chosen from the table, played back on the playfield.
    RecordWatching& recordWatching() { return watching; }
    /// Full screen or the window.
    FullScreenMode& screenMode() { return fullScreen; }

    /// Plays a game record chosen from the table on the playfield, with "Повтор: <name>" over
    /// it, as RecordWatching::watch says; the table says why a record fails its check.
    void watchReplay(std::vector<std::uint8_t> record, const QString& playerName);

    /// The frame tick's body: the shown game plays on by a frame, which is composed and shown
    /// where it changed.
    void frameTick();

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
    /// The one place that says whose the playfield's presses and moves, the game timers and the
    /// frames are: a record's while one is watched, else the window's own game's.
    ShownGame& shown();

    void onPress(QPoint at) override;
    void onPointerMove(QPoint at) override;
    void onGameTimer(void (Game::*handler)()) override;
    QRegion nextFrame(int frameRate) override;

    void closeMainWindow() override;
    void openScorePage() override;
    void openSendForm() override;
    void toggleSound() override;

    ImageList imageList;
    SoundOutput soundOutput;
    WaveList waveList;
    /// What the playfield shows, composed by the frame composer.
    FrameBuffer frame;
    GlyphFont glyphFont;
    Playfield* playfield;
    QTimer mainSpawner;
    QTimer extraSpawner;
    QTimer lateSpawner;
    QTimer fairPlayWatchdog;
    QtPlatform platform;
    Game game;
    /// Made after the playfield, so its widgets lie above it; asks for the games' tickets too.
    ScoreBoard scores;
    TicketRenewal ticketRenewal;
    Overlay overlay;
    FrameComposer frameComposer;
    FrameTicker frameTicker;
    RecordWatching watching;
    FullScreenMode fullScreen;
    /// Made last, once every widget over the field is.
    FieldWidgets fieldWidgets;
};

} // namespace vintor
