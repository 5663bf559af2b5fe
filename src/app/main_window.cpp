#include "main_window.h"

#include "app_logging.h"
#include "error_report.h"
#include "game/assets.h"
#include "media/sound_switch.h"
#include "screen/game_fonts.h"
#include "screen/overlay_translation.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace vintor {

namespace {

/// Fewer bits a pixel than this, and Qt cannot paint the window at all.
constexpr int leastColourDepth = 15;

/// A fixed-size window: title bar with the system menu, minimise and close, no maximise.
constexpr Qt::WindowFlags fixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

/// A pointer position over no item of the menu.
constexpr QPoint awayFromTheField{-1, -1};

} // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, fixedWindowFlags), playfield(new Playfield(this, frame)),
      platform(waveList, *playfield, {&mainSpawner, &extraSpawner, &lateSpawner}), game(platform),
      scores(*this), ticketRenewal(platform, scores),
      overlay(imageList.pictureSet(), glyphFont, translatedOverlayWords()),
      frameComposer(imageList.pictureSet(), overlay, glyphFont, frame),
      frameTicker([this] { runHandler(this, [this] { frameTick(); }); },
                  [this] { return watching.showing() ? watching.still() : game.isStill(); },
                  {{&mainSpawner, [this] { return game.spawnerActs(SpawnTimer::main); }},
                   {&extraSpawner, [this] { return game.spawnerActs(SpawnTimer::extra); }},
                   {&lateSpawner, [this] { return game.spawnerActs(SpawnTimer::late); }},
                   {&fairPlayWatchdog, [this] { return game.watchdogActs(); }}}),
      watching(*this, *playfield, platform, waveList, frameComposer, game), fullScreen(*this),
      fieldWidgets(*this, *playfield) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(applicationTitle);
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);
    setFixedSize(Playfield::surfaceWidth, Playfield::surfaceHeight);
    if (const QScreen* desktop = screen()) {
        move(placeInside(desktop->availableGeometry(), size()));
    }

    connect(playfield, &Playfield::pressed, this, [this](QPoint at) { shown().onPress(at); });
    connect(playfield, &Playfield::moved, this, [this](QPoint at) { shown().onPointerMove(at); });
    connect(&scores, &ScoreBoard::sendRequested, this,
            [this] { runHandler(this, [this] { scores.sendResult(); }); });
    connect(&scores, &ScoreBoard::resultSent, this, [this] {
        game.vars.resultSent = true;
        frameTicker.wake();
    });
    connect(&scores, &ScoreBoard::sendFailed, this,
            [this](const QString& text) { showErrorReport(this, text); });
    connect(&scores, &ScoreBoard::replayChosen, this, &MainWindow::watchReplay);
    connect(&watching, &RecordWatching::refused, &scores, &ScoreBoard::showUnplayedRecord);
    connect(&watching, &RecordWatching::changing, this, [this] { frameTicker.wake(); });
    // The own game's menu still lights what the pointer was over before watching, often the
    // Records item that opened the table: nothing is lit until the pointer moves again.
    connect(&watching, &RecordWatching::ended, this, [this] { onPointerMove(awayFromTheField); });
    setUpTimer(mainSpawner, mainSpawnerStartMs, &Game::onMainSpawner);
    setUpTimer(extraSpawner, extraSpawnerStartMs, &Game::onExtraSpawner);
    setUpTimer(lateSpawner, lateSpawnerStartMs, &Game::onLateSpawner);
    setUpTimer(fairPlayWatchdog, fairPlayWatchdogMs, &Game::onFairPlayWatchdog);

    // Heard only while the game is the active application: from the first moment, and also
    // while one of its own boxes has the focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { muteUnlessActive(state); });
    muteUnlessActive(QGuiApplication::applicationState());
    // No sound device leaves the output closed and the game silent, never an error.
    soundOutput.open();
    waveList.bind(soundOutput);
    startUp();
}

QPoint placeInside(const QRect& available, QSize size) {
    const QPoint centred = available.center() - QRect(QPoint(), size).center();
    return {std::max(centred.x(), available.left()), std::max(centred.y(), available.top())};
}

void MainWindow::setUpTimer(QTimer& timer, int milliseconds, void (Game::*handler)()) {
    // Coarse timers may fire up to 5 % early after every start or interval change, which would
    // quicken the spawns.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(milliseconds);
    connect(&timer, &QTimer::timeout, this, [this, handler] { shown().onGameTimer(handler); });
}

ShownGame& MainWindow::shown() {
    if (watching.showing()) {
        return watching;
    }
    return *this;
}

void MainWindow::onPress(QPoint at) {
    runHandler(this, [&] { pointerPressed(game, *this, at.x(), at.y(), overlay.hotBoxes()); });
}

void MainWindow::onPointerMove(QPoint at) {
    runHandler(this, [&] { pointerMoved(game.vars, at.x(), at.y(), overlay.hotBoxes()); });
}

void MainWindow::onGameTimer(void (Game::*handler)()) {
    runHandler(this, [&] { (game.*handler)(); });
}

void MainWindow::startUp() {
    platform.seedFromClock();
    scores.loadScorePage();
    scores.fetchTicket();
    // The palette matters only on a 256-colour display, which we never run on; the table is
    // still built so the start-up does the same work everywhere.
    imageList.buildPalette();
    game.createBackground();
    game.enterTitle();
    for (QTimer* timer : {&mainSpawner, &extraSpawner, &lateSpawner, &fairPlayWatchdog}) {
        timer->start();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A display refused for its colour depth turned the window's updates off; it is said once.
    if (!playfield->started() && updatesEnabled()) {
        startDisplay();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    playfield->setFixedSize(size());
    fieldWidgets.place(FieldScaling::fit(size()));
}

void MainWindow::muteUnlessActive(Qt::ApplicationState state) {
    soundOutput.setMuted(state != Qt::ApplicationActive);
}

void MainWindow::startDisplay() {
    const int depth = screen()->depth();
    if (depth < leastColourDepth) {
        // Qt cannot paint on such a display: every attempt would only print warnings.
        setUpdatesEnabled(false);
        qCWarning(lcWindow,
                  "this display's colour depth of %d bits is not supported; the game needs %d "
                  "bits or more",
                  depth, leastColourDepth);
        return;
    }
    playfield->start();
    frameTicker.start();
}

void MainWindow::watchReplay(std::vector<std::uint8_t> record, const QString& playerName) {
    watching.watch(std::move(record),
                   QString::fromStdString(overlay.replayCaption(playerName.toStdString())));
}

void MainWindow::frameTick() {
    if (!playfield->canDraw()) {
        return;
    }
    playfield->present(shown().nextFrame(frameTicker.frameRate()));
}

QRegion MainWindow::nextFrame(int frameRate) {
    const bool playing = game.vars.gameMode == GameMode::playing;
    game.moveSprites();
    // The next game's ticket is fetched while the player reads their result.
    if (playing && game.vars.gameMode != GameMode::playing) {
        scores.fetchTicket();
    }
    return regionOf(frameComposer.update(game, frameRate));
}

void MainWindow::closeMainWindow() {
    close();
}

void MainWindow::openScorePage() {
    scores.openScorePage();
}

void MainWindow::openSendForm() {
    scores.openSendForm(game.vars.score, game.vars.level, game.lastRecord());
}

void MainWindow::toggleSound() {
    vintor::toggleSound(game.vars, waveList);
}

} // namespace vintor
