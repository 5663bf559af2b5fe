#include "record_watching.h"

#include "app_logging.h"

#include <QFutureWatcher>
#include <QKeySequence>
#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <string>
#include <utility>

namespace vintor {

namespace {

/// A record from the table that cannot be watched is no error of the player's: a warning,
/// and the game goes on.
void reportUnplayable(const std::string& reason) {
    qCWarning(lcReplay, "the game record cannot be played back: %s", reason.c_str());
}

} // namespace

RecordWatching::RecordWatching(QWidget& window, Playfield& field, Platform& audience,
                               WaveList& waves, FrameComposer& composer, const Game& ownGame)
    : field(field), audience(audience), waves(waves), composer(composer), ownGame(ownGame),
      stopKey(new QShortcut(QKeySequence(Qt::Key_Escape), &window)), keys(window) {
    stopKey->setEnabled(false);
    connect(stopKey, &QShortcut::activated, this, [this] { stop(); });
    connect(&keys, &ReplayKeys::jumped, this, [this] { silence(); });
    connect(&keys, &ReplayKeys::used, this, &RecordWatching::changing);
}

void RecordWatching::onPress(QPoint at) {
    // A press on the line jumps, a press anywhere else ends the watching, neither does anything
    // else.
    if (ReplayProgress::lineBox.contains(at.x(), at.y())) {
        ReplayControls& controls = watching->controls();
        controls.seek(ReplayProgress::momentAt(at.x(), controls.durationMs()));
        silence();
        emit changing();
        return;
    }
    stop();
}

void RecordWatching::onPointerMove(QPoint /*at*/) {
    // The pointer lights up nothing of the game underneath.
}

void RecordWatching::onGameTimer(void (Game::* /*handler*/)()) {
    // The window's own game stands still while a record plays: nothing of it spawns or turns.
}

QRegion RecordWatching::nextFrame(int frameRate) {
    if (!watching->advance()) {
        stop();
        return {};
    }
    const GameVariables shown = watchedVariables(watching->game().vars, ownGame.vars.soundOn);
    return regionOf(composer.update(watching->game(), shown, frameRate, watching->caption(),
                                    ReplayProgress::of(watching->controls())));
}

void RecordWatching::watch(std::vector<std::uint8_t> record, QString caption) {
    stop();
    const std::uint64_t check = ++checks;
    auto checked = std::make_shared<const std::vector<std::uint8_t>>(std::move(record));
    auto* checking = new QFutureWatcher<QString>(this);
    connect(checking, &QFutureWatcherBase::finished, this,
            [this, check, checked, checking, caption] {
                checking->deleteLater();
                // A later record was chosen meanwhile.
                if (check != checks) {
                    return;
                }
                if (const QString refusal = checking->result(); !refusal.isEmpty()) {
                    reportUnplayable(refusal.toStdString());
                    emit refused(refusal);
                    return;
                }
                start(*checked, caption);
            });
    checking->setFuture(QtConcurrent::run([checked] { return refusalToPlay(*checked); }));
}

void RecordWatching::start(std::vector<std::uint8_t> record, const QString& caption) {
    // Taken before the re-played game starts and sets a pointer shape of its own.
    const QCursor cursorBeforeStart = field.cursor();
    auto viewing = std::make_unique<ReplayViewing>(std::move(record), audience, caption);
    // A record unreadable from its start starts no game: nothing was heard or changed.
    if (!viewing->failure().empty()) {
        reportUnplayable(viewing->failure());
        return;
    }
    cursorBefore = cursorBeforeStart;
    watching = std::move(viewing);
    stopKey->setEnabled(true);
    keys.attach(&watching->controls());
    emit changing();
}

void RecordWatching::stop() {
    if (!watching) {
        return;
    }
    if (!watching->failure().empty()) {
        reportUnplayable(watching->failure());
    }
    keys.attach(nullptr);
    watching.reset();
    stopKey->setEnabled(false);
    field.setCursor(cursorBefore);
    // The re-played game's sounds end with it. Its start silenced the title music, which the
    // title and about screens play.
    silence();
    if (ownGame.vars.gameMode >= GameMode::title) {
        audience.startPlayback(Sound::titleMusic);
    }
    emit ended();
    emit changing();
}

void RecordWatching::silence() {
    for (int i = 0; i < waves.count(); ++i) {
        waves.stopPlayback(waves.entryAt(i));
    }
}

} // namespace vintor
