#include "app/frame_composer.h"
#include "app/playfield.h"
#include "fake_platform.h"
#include "screen/fake_menu_actions.h"
#include "screen/pointer_input.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace vintor {
namespace {

/// A game on the fake platform with its own pictures, overlay, composer and back surface, left
/// on the title screen as start-up leaves it.
struct ComposedGame {
    explicit ComposedGame(FrameSaving saving) : composer(images, overlay, saving) {
        images.bind(Playfield::surfaceFormat);
        surface.fill(Qt::black);
        game.createBackground();
        game.vars().gameMode = gmTitle;
        game.vars().soundOn = 1;
    }

    QRegion tick(int frameRate) {
        game.moveSprites();
        return composer.compose(game, frameRate, surface);
    }

    test::FakePlatform platform;
    Game game{platform};
    std::vector<std::string> actionLog;
    test::FakeMenuActions actions{actionLog};
    ImageList images;
    Overlay overlay{images};
    FrameComposer composer;
    QImage surface{Playfield::surfaceWidth, Playfield::surfaceHeight, Playfield::surfaceFormat};
};

/// What the window shows after `changed` of `surface` has been copied onto it.
void present(QImage& screen, const QImage& surface, const QRegion& changed) {
    QPainter painter(&screen);
    for (const QRect& part : changed)
        painter.drawImage(part, surface, part);
}

/// Ticks of the scripted run, its rhythm and where the player points.
constexpr int runTicks = 1500;
constexpr int firstRateTick = 100;
constexpr int rateWindowTicks = 100;
constexpr int watchdogTicks = 10;
constexpr int spawnerTicks = 40;
constexpr int aboutTicks = 60;
constexpr int shotTicks = 13;
constexpr QPoint startItem{400, 307};
constexpr QPoint aboutItem{400, 335};
constexpr QPoint sendItem{400, 207};
constexpr QPoint nowhere{600, 500};

/// The player's part at `tick`: the title menu lit and left, the about pages, a game of
/// scattered shots to its result panel, the send item lit.
void playerAt(int tick, ComposedGame& composed) {
    Game& game = composed.game;
    GameVariables& vars = game.vars();
    if (tick == 20)
        pointerMoved(vars, startItem.x(), startItem.y());
    if (tick == 40)
        pointerMoved(vars, nowhere.x(), nowhere.y());
    if (tick == 60)
        pointerPressed(game, composed.actions, aboutItem.x(), aboutItem.y());
    if (tick > 60 && tick < 300 && tick % aboutTicks == 0)
        game.onExtraSpawner();
    if (tick == 300)
        pointerPressed(game, composed.actions, startItem.x(), startItem.y());
    if (tick > 300 && vars.gameMode == gmPlaying) {
        if (tick % spawnerTicks == 0) {
            game.onMainSpawner();
            game.onExtraSpawner();
            game.onLateSpawner();
        }
        if (tick % shotTicks == 0)
            pointerPressed(game, composed.actions, 40 + (tick * 37) % 720, 60 + (tick * 53) % 480);
    }
    if (vars.gameMode == gmGameOver && tick % 50 == 0)
        pointerMoved(vars, sendItem.x(), sendItem.y() + (tick / 50) % 2 * 100);
    if (tick % watchdogTicks == 0)
        game.onFairPlayWatchdog();
}

/// The frame tick's measured rate: nothing in the first second, then a changing figure.
int frameRateAt(int tick) {
    return tick < firstRateTick ? 0 : 98 + (tick / rateWindowTicks) % 3;
}

// Catches a saving that shows the player anything else than drawing every frame whole would:
// a change left undrawn (a sprite, a text, the frame rate), a changed part not copied to the
// window, or a background left with pixels of an earlier frame.
TEST(FrameComposer, showsTheSameFramesAsDrawingEveryFrameWhole) {
    ComposedGame saving(FrameSaving::SkipUnchanged);
    ComposedGame every(FrameSaving::DrawEvery);
    QImage screen = saving.surface.copy();
    int presented = 0;
    int presentedOnTheStillTitle = 0;
    bool reachedTheResultPanel = false;
    for (int tick = 0; tick < runTicks; ++tick) {
        playerAt(tick, saving);
        playerAt(tick, every);
        const QRegion changed = saving.tick(frameRateAt(tick));
        ASSERT_EQ(every.tick(frameRateAt(tick)), QRegion(every.surface.rect()));
        present(screen, saving.surface, changed);
        ASSERT_EQ(screen, every.surface) << "tick " << tick;
        presented += changed.isEmpty() ? 0 : 1;
        if (tick > 0 && tick < 20)
            presentedOnTheStillTitle += changed.isEmpty() ? 0 : 1;
        reachedTheResultPanel |= saving.game.vars().gameMode == gmGameOver;
    }
    EXPECT_TRUE(reachedTheResultPanel);
    EXPECT_EQ(presentedOnTheStillTitle, 0);
    EXPECT_GT(presented, 0);
    EXPECT_LT(presented, runTicks / 2);
}

} // namespace
} // namespace vintor
