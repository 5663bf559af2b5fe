// Writes the frames the frame library composes for a fixed seed and a scripted list of pointer
// events, as PNG files: the title, the about page, play at tick 500, the result panel and a
// watched record with its line. The browser's canvas is compared with these.
//
//   frame_shots <folder>

#include "fake_platform.h"
#include "frame/pointer_input.h"
#include "game/replay_controls.h"
#include "support/composed_frame.h"
#include "support/played_game.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

/// A frame tick every 10 ms; the spawn timers fire every 40 ticks, the watchdog every 10.
constexpr int tickMs = 10;
constexpr int spawnerTicks = 40;
constexpr int watchdogTicks = 10;
/// Every shot shows this frame rate where the HUD shows it.
constexpr int shownFrameRate = 100;
constexpr std::uint64_t seed = 20240611;

/// What the pointer does at a tick.
struct PointerStep {
    int tick;
    bool press;
    int x;
    int y;
};

/// The menu's items, a spot clear of everything, and empty field to miss on.
constexpr PointerStep pressAbout{10, true, 400, 335};
constexpr PointerStep pressStart{10, true, 400, 307};
constexpr PointerStep moveAway{11, false, 600, 560};
constexpr int missEveryTicks = 15;
constexpr int missX = 790;
constexpr int missY = 300;

/// One shot: the steps before it, whether the player misses all along once a game runs, and
/// the tick it is taken at.
struct Shot {
    const char* name;
    std::vector<PointerStep> steps;
    bool missing;
    int tick;
};

const Shot shots[] = {
    {"title", {}, false, 0},
    {"about", {pressAbout, moveAway}, false, 60},
    {"play", {pressStart, moveAway}, false, 500},
    {"gameover", {pressStart, moveAway}, true, 3000},
};

/// Takes menu presses and does nothing with them: the shots never leave the playfield.
class NoActions : public MenuActions {
public:
    void closeMainWindow() override {}
    void openScorePage() override {}
    void openSendForm() override {}
    void toggleSound() override {}
};

bool save(const FrameBuffer& frame, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + ".png");
    if (!imageOf(frame).save(path)) {
        std::fprintf(stderr, "frame_shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void runTick(Game& game, NoActions& actions, const Shot& shot, int tick) {
    for (const PointerStep& step : shot.steps) {
        if (step.tick != tick) {
            continue;
        }
        if (step.press) {
            pointerPressed(game, actions, step.x, step.y);
        } else {
            pointerMoved(game.vars, step.x, step.y);
        }
    }
    if (shot.missing && game.vars.gameMode == GameMode::playing && tick % missEveryTicks == 0) {
        pointerPressed(game, actions, missX, missY);
    }
    if (tick % spawnerTicks == 0) {
        game.onMainSpawner();
        game.onExtraSpawner();
        game.onLateSpawner();
    }
    if (tick % watchdogTicks == 0) {
        game.onFairPlayWatchdog();
    }
    game.moveSprites();
}

bool writeShot(const ImageList& images, const Shot& shot, const QString& folder) {
    FakePlatform platform;
    platform.seed = seed;
    Game game(platform);
    NoActions actions;
    game.createBackground();
    game.enterTitle();
    for (int tick = 1; tick <= shot.tick; ++tick) {
        platform.nowMs = std::int64_t{tick} * tickMs;
        runTick(game, actions, shot, tick);
    }
    FrameMaker maker(images);
    maker.composer.update(game, shownFrameRate);
    return save(maker.frame, folder, shot.name);
}

/// A game lost by pressing empty field ten times a second, watched 1.3 s into it.
bool writeReplay(const ImageList& images, const QString& folder) {
    constexpr int watchedMs = 1300;
    PlayStyle style;
    style.seed = seed;
    style.missEveryMs = 100;
    const std::vector<std::uint8_t> record = playGames({style}).front().record;
    FakePlatform audience;
    ReplayControls controls(record, audience);
    for (int ms = 0; ms < watchedMs; ms += tickMs) {
        controls.advance(tickMs);
    }
    FrameMaker maker(images);
    const GameVariables shown = watchedVariables(controls.game().vars, true);
    maker.composer.update(controls.game(), shown, shownFrameRate,
                          maker.overlay.replayCaption("Тестер"), ReplayProgress::of(controls));
    return save(maker.frame, folder, "replay");
}

} // namespace
} // namespace vintor::test

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_shots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const vintor::ImageList images;
    bool written = true;
    for (const vintor::test::Shot& shot : vintor::test::shots) {
        written = vintor::test::writeShot(images, shot, folder) && written;
    }
    written = vintor::test::writeReplay(images, folder) && written;
    return written ? 0 : 1;
}
