#include "main_window.h"

#include "error_report.h"
#include "media/sound_switch.h"
#include "screen/game_fonts.h"
#include "surface_canvas.h"

#include <QEvent>
#include <QScreen>

namespace vintor {

namespace {

/// Spawner and watchdog intervals at start-up.
constexpr int tmr1StartMs = 1000;
constexpr int tmr2StartMs = 2000;
constexpr int tmr3StartMs = 1000;
constexpr int tmr4StartMs = 100;

/// A fixed-size window: title bar with the system menu, minimise and close, no maximise.
constexpr Qt::WindowFlags fixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace

TForm1::TForm1()
    : QWidget(nullptr, fixedWindowFlags), dxdrw1(new Playfield(this)),
      platform(DXWaveList1, imagelist1, *dxdrw1, {&tmr1, &tmr2, &tmr3}), form1Game(platform),
      overlay(imagelist1), dxtmr1([this] { runHandler(this, [this] { dxtmr1Timer(); }); }) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(applicationTitle);
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);
    setFixedSize(Playfield::surfaceWidth, Playfield::surfaceHeight);
    if (const QScreen* desktop = screen())
        move(desktop->geometry().center() - rect().center());

    connect(dxdrw1, &Playfield::pressed, this, [this](QPoint at) {
        runHandler(this, [&] { dxdrw1MouseDown(form1Game, *this, at.x(), at.y()); });
    });
    connect(dxdrw1, &Playfield::moved, this, [this](QPoint at) {
        runHandler(this, [&] { dxdrw1MouseMove(form1Game.vars(), at.x(), at.y()); });
    });
    setUpTimer(tmr1, tmr1StartMs, &Game::tmr1Timer);
    setUpTimer(tmr2, tmr2StartMs, &Game::tmr2Timer);
    setUpTimer(tmr3, tmr3StartMs, &Game::tmr3Timer);
    setUpTimer(tmr4, tmr4StartMs, &Game::tmr4Timer);

    // No sound device leaves the output closed and the game silent, never an error.
    dxsnd1.open();
    DXWaveList1.bind(dxsnd1);
    FormCreate();
}

void TForm1::setUpTimer(QTimer& timer, int milliseconds, void (Game::*handler)()) {
    timer.setInterval(milliseconds);
    connect(&timer, &QTimer::timeout, this,
            [this, handler] { runHandler(this, [&] { (form1Game.*handler)(); }); });
}

void TForm1::FormCreate() {
    platform.seedFromClock();
    scores.loadScorePage();
    // The palette matters only on a 256-colour display, which we never run on; the table is
    // still built so the start-up does the same work everywhere.
    imagelist1.BuildPalette();
    form1Game.createBackground();
    GameVariables& vars = form1Game.vars();
    vars.startColor = black;
    vars.aboutColor = black;
    vars.exitColor = black;
    vars.recordsColor = black;
    vars.sendColor = black;
    vars.gameMode = gmTitle;
    vars.soundOn = 1;
    platform.startPlayback("begin");
    for (QTimer* timer : {&tmr1, &tmr2, &tmr3, &tmr4})
        timer->start();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!dxdrw1->started())
        startDisplay();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        dxsnd1.setMuted(!isActiveWindow());
}

void TForm1::startDisplay() {
    dxdrw1->start();
    imagelist1.bind(Playfield::surfaceFormat);
    dxtmr1.start();
}

void TForm1::dxtmr1Timer() {
    if (!dxdrw1->canDraw())
        return;
    form1Game.moveSprites();
    QImage& surface = dxdrw1->backSurface();
    surface.fill(Qt::black);
    SurfaceCanvas canvas(imagelist1, surface);
    form1Game.drawSprites(canvas);
    overlay.draw(surface, form1Game.vars(), dxtmr1.frameRate());
    dxdrw1->present();
}

void TForm1::closeMainWindow() {
    close();
}

void TForm1::OpenScorePage() {
    scores.OpenScorePage();
}

void TForm1::OpenSendForm() {
    scores.OpenSendForm();
}

void TForm1::ToggleSound() {
    vintor::ToggleSound(form1Game.vars(), DXWaveList1);
}

} // namespace vintor
