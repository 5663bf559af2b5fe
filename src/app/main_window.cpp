#include "main_window.h"

#include "app_logging.h"
#include "error_report.h"
#include "game/assets.h"
#include "media/sound_switch.h"
#include "scores/game_settings.h"
#include "screen/game_fonts.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace vintor {

namespace {

/// A ticket held this long is replaced: the server takes a game's result up to an hour after
/// its ticket and the game's own length, and the player may still be typing their name.
constexpr std::chrono::minutes ticketRenewalAge{30};

/// Fewer bits a pixel than this, and Qt cannot paint the window at all.
constexpr int leastColourDepth = 15;

/// A fixed-size window: title bar with the system menu, minimise and close, no maximise.
constexpr Qt::WindowFlags fixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

/// A record from the table that cannot be watched is no error of the player's: a warning,
/// and the game goes on.
void reportUnplayable(const std::string& reason) {
    qCWarning(lcReplay, "the game record cannot be played back: %s", reason.c_str());
}

} // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, fixedWindowFlags),
      playfield(
          new Playfield(this, [this](const FrameTarget& target) { frameComposer.paint(target); })),
      platform(waveList, *playfield, {&mainSpawner, &extraSpawner, &lateSpawner}), game(platform),
      scores(*this), overlay(imageList), frameComposer(imageList, overlay),
      frameTicker([this] { runHandler(this, [this] { frameTick(); }); },
                  [this] { return !watching && game.isStill(); },
                  {{&mainSpawner, [this] { return game.spawnerActs(SpawnTimer::main); }},
                   {&extraSpawner, [this] { return game.spawnerActs(SpawnTimer::extra); }},
                   {&lateSpawner, [this] { return game.spawnerActs(SpawnTimer::late); }},
                   {&fairPlayWatchdog, [this] { return game.watchdogActs(); }}}),
      stopWatchingKey(new QShortcut(QKeySequence(Qt::Key_Escape), this)), replayKeys(*this),
      fullScreenKey(new QShortcut(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(applicationTitle);
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);
    setFixedSize(Playfield::surfaceWidth, Playfield::surfaceHeight);
    if (const QScreen* desktop = screen()) {
        move(placeInside(desktop->availableGeometry(), size()));
    }

    // While a record plays, a press on its line jumps, a press anywhere else ends it, neither
    // does anything else, and the pointer lights up nothing of the game underneath.
    connect(playfield, &Playfield::pressed, this, [this](QPoint at) {
        if (watching && ReplayProgress::lineBox.contains(at.x(), at.y())) {
            ReplayControls& controls = watching->controls();
            controls.seek(ReplayProgress::momentAt(at.x(), controls.durationMs()));
            silenceWatchedGame();
            return;
        }
        if (watching) {
            stopWatching();
            return;
        }
        runHandler(this, [&] { pointerPressed(game, *this, at.x(), at.y(), overlay.hotBoxes()); });
    });
    connect(playfield, &Playfield::moved, this, [this](QPoint at) {
        if (!watching) {
            runHandler(this, [&] { pointerMoved(game.vars, at.x(), at.y(), overlay.hotBoxes()); });
        }
    });
    stopWatchingKey->setEnabled(false);
    connect(stopWatchingKey, &QShortcut::activated, this, [this] { stopWatching(); });
    connect(&replayKeys, &ReplayKeys::jumped, this, [this] { silenceWatchedGame(); });
    fullScreenKey->setKeys({Qt::Key_F11, Qt::AltModifier | Qt::Key_Return,
                            Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter});
    connect(fullScreenKey, &QShortcut::activated, this, [this] { setFullScreen(!isFullScreen()); });
    connect(&scores, &ScoreBoard::sendRequested, this,
            [this] { runHandler(this, [this] { scores.sendResult(); }); });
    connect(&scores, &ScoreBoard::resultSent, this, [this] {
        game.vars.resultSent = true;
        frameTicker.wake();
    });
    connect(&scores, &ScoreBoard::sendFailed, this,
            [this](const QString& text) { showErrorReport(this, text); });
    connect(&scores, &ScoreBoard::replayChosen, this, &MainWindow::watchReplay);
    connect(&scores.ticketExchange(), &TicketExchange::issued, this, &MainWindow::holdTicket);
    ticketRenewal.setSingleShot(true);
    ticketRenewal.setInterval(ticketRenewalAge);
    // Let go even when no new ticket comes: a game started from a ticket the server no longer
    // takes would only look verifiable.
    connect(&ticketRenewal, &QTimer::timeout, this, [this] {
        if (platform.holdsTicket()) {
            platform.dropTicket();
            scores.fetchTicket();
        }
    });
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
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != playfield) {
            fieldWidgets.push_back({child, child->geometry(), child->font()});
        }
    }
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
    // The window's own game stands still while a record plays: nothing of it spawns or turns.
    connect(&timer, &QTimer::timeout, this, [this, handler] {
        if (!watching) {
            runHandler(this, [&] { (game.*handler)(); });
        }
    });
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

void MainWindow::showInChosenMode() {
    if (fullScreenChosen()) {
        setFullScreen(true);
    } else {
        show();
    }
}

void MainWindow::setFullScreen(bool on) {
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
        // Without a window manager nobody else sizes a full-screen window.
        if (const QScreen* shownOn = screen()) {
            setGeometry(shownOn->geometry());
        }
    } else {
        showNormal();
        setFixedSize(Playfield::surfaceWidth, Playfield::surfaceHeight);
    }
    rememberFullScreen(on);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    playfield->setFixedSize(size());
    placeFieldWidgets(FieldScaling::fit(size()));
}

void MainWindow::placeFieldWidgets(const FieldScaling& scaling) {
    const double scale = static_cast<double>(scaling.shown().width()) / Playfield::surfaceWidth;
    for (const FieldWidget& placed : fieldWidgets) {
        placed.widget->setGeometry(scaling.toArea(placed.area));
        QFont font = placed.font;
        if (font.pixelSize() > 0) {
            font.setPixelSize(qRound(font.pixelSize() * scale));
        } else {
            font.setPointSizeF(font.pointSizeF() * scale);
        }
        placed.widget->setFont(font);
    }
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
    imageList.bind(Playfield::surfaceFormat);
    frameTicker.start();
}

void MainWindow::frameTick() {
    if (!playfield->canDraw()) {
        return;
    }
    if (watching) {
        showReplayFrame();
        return;
    }
    const bool playing = game.vars.gameMode == GameMode::playing;
    game.moveSprites();
    // The next game's ticket is fetched while the player reads their result.
    if (playing && game.vars.gameMode != GameMode::playing) {
        scores.fetchTicket();
    }
    playfield->present(frameComposer.update(game, frameTicker.frameRate()));
}

void MainWindow::watchReplay(std::vector<std::uint8_t> record, QString playerName) {
    stopWatching();
    const std::uint64_t check = ++replayChecks;
    auto checked = std::make_shared<const std::vector<std::uint8_t>>(std::move(record));
    auto* checking = new QFutureWatcher<QString>(this);
    connect(checking, &QFutureWatcherBase::finished, this,
            [this, check, checked, checking, playerName] {
                checking->deleteLater();
                // A later record was chosen meanwhile.
                if (check != replayChecks) {
                    return;
                }
                if (const QString refusal = checking->result(); !refusal.isEmpty()) {
                    reportUnplayable(refusal.toStdString());
                    scores.showUnplayedRecord(refusal);
                    return;
                }
                startWatching(*checked, playerName);
            });
    checking->setFuture(QtConcurrent::run([checked] { return refusalToPlay(*checked); }));
}

void MainWindow::startWatching(std::vector<std::uint8_t> record, const QString& playerName) {
    // Taken before the re-played game starts and sets a pointer shape of its own.
    const QCursor cursorBefore = playfield->cursor();
    auto viewing = std::make_unique<ReplayViewing>(std::move(record), platform,
                                                   overlay.replayCaption(playerName));
    // A record unreadable from its start starts no game: nothing was heard or changed.
    if (!viewing->failure().empty()) {
        reportUnplayable(viewing->failure());
        return;
    }
    cursorBeforeWatching = cursorBefore;
    watching = std::move(viewing);
    stopWatchingKey->setEnabled(true);
    replayKeys.attach(&watching->controls());
    frameTicker.wake();
}

void MainWindow::showReplayFrame() {
    if (!watching->advance()) {
        stopWatching();
        return;
    }
    const GameVariables shown = watchedVariables(watching->game().vars, game.vars.soundOn);
    playfield->present(frameComposer.update(watching->game(), shown, frameTicker.frameRate(),
                                            watching->caption(),
                                            ReplayProgress::of(watching->controls())));
}

void MainWindow::stopWatching() {
    if (!watching) {
        return;
    }
    if (!watching->failure().empty()) {
        reportUnplayable(watching->failure());
    }
    replayKeys.attach(nullptr);
    watching.reset();
    stopWatchingKey->setEnabled(false);
    playfield->setCursor(cursorBeforeWatching);
    // The re-played game's sounds end with it. Its start silenced the title music, which the
    // title and about screens play.
    silenceWatchedGame();
    if (game.vars.gameMode >= GameMode::title) {
        platform.startPlayback(Sound::titleMusic);
    }
}

void MainWindow::silenceWatchedGame() {
    for (int i = 0; i < waveList.count(); ++i) {
        waveList.stopPlayback(waveList.entryAt(i));
    }
}

void MainWindow::holdTicket(GameTicket ticket) {
    platform.holdTicket(std::move(ticket));
    ticketRenewal.start();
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
