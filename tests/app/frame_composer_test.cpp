#include "app/playfield.h"
#include "fake_platform.h"
#include "frame/frame_composer.h"
#include "frame/pointer_input.h"
#include "game/sprites.h"
#include "screen/fake_menu_actions.h"
#include "support/case_names.h"
#include "support/composed_frame.h"
#include "support/game_mode_printing.h"

#include <QImage>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vintor {
namespace {

/// A game on the fake platform with its own pictures, overlay, composer and frame, left on
/// the title screen as start-up leaves it.
struct ComposedGame {
    explicit ComposedGame(FrameSaving saving) : maker(images, saving) {
        game.createBackground();
        game.vars.gameMode = GameMode::title;
        game.vars.soundOn = true;
    }

    /// Steps the game and draws the new frame where it changed, as the window does; returns
    /// that part.
    QRegion tick(int frameRate) {
        game.moveSprites();
        return show(frameRate);
    }

    QRegion show(int frameRate) { return regionOf(maker.composer.update(game, frameRate)); }

    const FrameBuffer& screen() const { return maker.frame; }

    test::FakePlatform platform;
    Game game{platform};
    std::vector<std::string> actionLog;
    test::FakeMenuActions actions{actionLog};
    ImageList images;
    test::FrameMaker maker;
};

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
    GameVariables& vars = game.vars;
    if (tick == 20) {
        pointerMoved(vars, startItem.x(), startItem.y());
    }
    if (tick == 40) {
        pointerMoved(vars, nowhere.x(), nowhere.y());
    }
    if (tick == 60) {
        pointerPressed(game, composed.actions, aboutItem.x(), aboutItem.y());
    }
    if (tick > 60 && tick < 300 && tick % aboutTicks == 0) {
        game.onExtraSpawner();
    }
    if (tick == 300) {
        pointerPressed(game, composed.actions, startItem.x(), startItem.y());
    }
    if (tick > 300 && vars.gameMode == GameMode::playing) {
        if (tick % spawnerTicks == 0) {
            game.onMainSpawner();
            game.onExtraSpawner();
            game.onLateSpawner();
        }
        if (tick % shotTicks == 0) {
            pointerPressed(game, composed.actions, 40 + (tick * 37) % 720, 60 + (tick * 53) % 480);
        }
    }
    if (vars.gameMode == GameMode::gameOver && tick % 50 == 0) {
        pointerMoved(vars, sendItem.x(), sendItem.y() + (tick / 50) % 2 * 100);
    }
    if (tick % watchdogTicks == 0) {
        game.onFairPlayWatchdog();
    }
}

/// The frame tick's measured rate: nothing in the first second, then a changing figure.
int frameRateAt(int tick) {
    return tick < firstRateTick ? 0 : 98 + (tick / rateWindowTicks) % 3;
}

// Catches a saving that shows the player anything else than drawing every frame whole would:
// a change left undrawn (a sprite, a text, the frame rate), a picture or text that spills out
// of or stops short of the part drawn, or a background left with pixels of an earlier frame.
TEST(FrameComposer, ShowsTheSameFramesAsDrawingEveryFrameWhole) {
    ComposedGame saving(FrameSaving::SkipUnchanged);
    ComposedGame every(FrameSaving::DrawEvery);
    int presented = 0;
    int presentedOnTheStillTitle = 0;
    bool reachedTheResultPanel = false;
    for (int tick = 0; tick < runTicks; ++tick) {
        playerAt(tick, saving);
        playerAt(tick, every);
        const QRegion changed = saving.tick(frameRateAt(tick));
        ASSERT_EQ(every.tick(frameRateAt(tick)),
                  QRegion(0, 0, FrameBuffer::width, FrameBuffer::height));
        ASSERT_TRUE(saving.screen() == every.screen()) << "tick " << tick;
        presented += changed.isEmpty() ? 0 : 1;
        if (tick > 0 && tick < 20) {
            presentedOnTheStillTitle += changed.isEmpty() ? 0 : 1;
        }
        reachedTheResultPanel |= saving.game.vars.gameMode == GameMode::gameOver;
    }
    EXPECT_TRUE(reachedTheResultPanel);
    EXPECT_EQ(presentedOnTheStillTitle, 0);
    EXPECT_GT(presented, 0);
    EXPECT_LT(presented, runTicks / 2);
}

/// The playfield pixels of a sprite's rectangle.
QRect areaOf(const Sprite& sprite) {
    const SpriteRect box = sprite.bounds();
    return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
}

struct ChangeCase {
    const char* what;
    /// Changes the game between two frames; returns where the picture may differ.
    QRegion (*change)(Game& game, Ball& ball);
    /// The frame tick's rate at the second frame (the first has 99).
    int frameRate;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
    *out << change.what;
}

/// `area` with up to the 15 pixels added on each side that widening to 16-pixel tiles may add.
QRegion widened(const QRegion& area) {
    constexpr int margin = 15;
    QRegion result;
    for (const QRect& part : area) {
        result += part.adjusted(-margin, -margin, margin, margin);
    }
    return result;
}

/// A still ball well away from every text, on the title screen or in play.
class ChangedArea : public testing::TestWithParam<std::tuple<ChangeCase, GameMode>> {};

const QRegion whole(0, 0, Playfield::surfaceWidth, Playfield::surfaceHeight);

const ChangeCase changeCases[] = {
    {"nothing", [](Game&, Ball&) { return QRegion(); }, 99},
    {"the ball's next frame",
     [](Game&, Ball& ball) {
         const QRect before = areaOf(ball);
         ball.framePos += 1;
         return QRegion(before).united(areaOf(ball));
     },
     99},
    {"the ball moved",
     [](Game&, Ball& ball) {
         const QRect before = areaOf(ball);
         ball.x += 30;
         return QRegion(before).united(areaOf(ball));
     },
     99},
    {"the ball gone",
     [](Game& game, Ball& ball) {
         const QRect before = areaOf(ball);
         ball.markDead();
         game.sprites.purgeDead();
         return QRegion(before);
     },
     99},
    {"a second ball",
     [](Game& game, Ball&) { return QRegion(areaOf(makeBall(game, 500, 200, 0))); }, 99},
    {"a lit menu item",
     [](Game& game, Ball&) {
         game.vars.startColour = red;
         return whole;
     },
     99},
    {"a new frame rate",
     [](Game& game, Ball&) { return Overlay::showsHud(game.vars) ? whole : QRegion(); }, 100},
};

// Catches a change left out of the changed area (the old place of a sprite that moved or went,
// a text), a still frame drawn again, a frame rate redrawn where the picture does not show it,
// or a sprite's change spread far beyond its rectangle.
TEST_P(ChangedArea, IsWhereThePictureChangedAndNothingElse) {
    const auto& [change, mode] = GetParam();
    ComposedGame composed(FrameSaving::SkipUnchanged);
    Game& game = composed.game;
    game.vars.gameMode = mode;
    Ball& ball = makeBall(game, 200, 200, 0);
    ball.framePos = 10;
    composed.show(99);

    const QRegion expected = change.change(game, ball);
    const QRegion changed = composed.show(change.frameRate);
    EXPECT_EQ(expected - changed, QRegion());
    EXPECT_EQ(changed - widened(expected), QRegion());
    test::FrameMaker every(composed.images);
    every.composer.update(game, change.frameRate);
    EXPECT_TRUE(composed.screen() == every.frame);
}

INSTANTIATE_TEST_SUITE_P(FrameComposer, ChangedArea,
                         testing::Combine(testing::ValuesIn(changeCases),
                                          testing::Values(GameMode::title, GameMode::playing)),
                         [](const auto& info) {
                             return test::caseName(std::string(std::get<0>(info.param).what) +
                                                   (std::get<1>(info.param) == GameMode::title
                                                        ? " on the title"
                                                        : " in play"));
                         });

} // namespace
} // namespace vintor
