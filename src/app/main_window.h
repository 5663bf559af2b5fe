#pragma once

#include "frame_ticker.h"
#include "game/game.h"
#include "media/image_list.h"
#include "media/sound_output.h"
#include "media/wave_list.h"
#include "playfield.h"
#include "qt_platform.h"
#include "scores/score_board.h"
#include "screen/overlay.h"
#include "screen/pointer_input.h"

#include <QTimer>
#include <QWidget>

namespace vintor {

/// The game's one window: the playfield, the pictures and sounds, the timers, the game itself.
class TForm1 : public QWidget, private MenuActions {
    Q_OBJECT
public:
    /// Makes every component, opens the sound output, then runs FormCreate.
    TForm1();

    Game& game() { return form1Game; }
    Playfield& playfield() { return *dxdrw1; }
    const ImageList& images() const { return imagelist1; }
    const SoundOutput& soundOutput() const { return dxsnd1; }
    int frameRate() const { return dxtmr1.frameRate(); }

    /// The frame tick's body: step, clear, sprites, overlay, present.
    void dxtmr1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    /// The game is heard only while its window is the active one.
    void changeEvent(QEvent* event) override;

private:
    /// The start-up sequence; runs once, before the window is shown.
    void FormCreate();
    /// The display starts: the back surface is made and the pictures converted for it.
    void startDisplay();
    /// Makes `timer` run `handler` of the game every `milliseconds`.
    void setUpTimer(QTimer& timer, int milliseconds, void (Game::*handler)());

    void closeMainWindow() override;
    void OpenScorePage() override;
    void OpenSendForm() override;
    void ToggleSound() override;

    ImageList imagelist1;
    SoundOutput dxsnd1;
    WaveList DXWaveList1;
    Playfield* dxdrw1;
    ScoreBoard scores;
    QTimer tmr1;
    QTimer tmr2;
    QTimer tmr3;
    QTimer tmr4;
    QtPlatform platform;
    Game form1Game;
    Overlay overlay;
    FrameTicker dxtmr1;
};

} // namespace vintor
