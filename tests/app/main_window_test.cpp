#include "app/main_window.h"
#include "game/sprites.h"
#include "scores/score_page_view.h"
#include "support/composed_frame.h"
#include "support/event_waiting.h"
#include "support/game_mode_printing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace vintor {
namespace {

// Catches a start-up that leaves the game outside the title screen, silent, with lit menu items
// or without its background.
TEST(StartUp, LeavesTheTitleScreenReady) {
    MainWindow form;
    const GameVariables& vars = form.runningGame().vars;
    EXPECT_EQ(vars.gameMode, GameMode::title);
    EXPECT_TRUE(vars.soundOn);
    for (Colour colour : {vars.startColour, vars.aboutColour, vars.recordsColour, vars.exitColour,
                          vars.sendColour}) {
        EXPECT_EQ(colour, black);
    }
    ASSERT_EQ(form.runningGame().sprites.count(), 1u);
    EXPECT_NE(dynamic_cast<Background*>(&form.runningGame().sprites.at(0)), nullptr);
}

// Catches a window of the wrong size or caption, or one that can be maximised.
TEST(MainWindow, IsAFixedCaptionedWindowOfTheFieldsSize) {
    MainWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vintor 3.0"));
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.playfieldWidget().geometry(), QRect(0, 0, 800, 600));
}

// Catches a tick that draws before the display has started, and a first tick that does not show
// the background in the window.
TEST(MainWindow, TheFirstTickAfterShowingDrawsTheBackground) {
    MainWindow form;
    form.frameTick();
    EXPECT_FALSE(form.playfieldWidget().started());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.frameTick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
    const QImage background =
        form.images().entryByName("fon").picture.convertToFormat(QImage::Format_RGB32);
    // Away from the menu, the sound icon and the credit line only the background shows.
    for (const QPoint at : {QPoint(600, 150), QPoint(250, 250), QPoint(700, 450), QPoint(5, 5)}) {
        EXPECT_EQ(shown.pixel(at), background.pixel(at)) << at.x() << "," << at.y();
    }
}

/// Pixels a lit or dark text leaves at least.
constexpr int minimumInk = 10;

/// Pixels of `colour` in the strip of the Start item.
int startItemPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = hot_boxes::startPress.top + 1; y < hot_boxes::startPress.bottom; ++y) {
        for (int x = hot_boxes::startPress.left + 1; x < hot_boxes::startPress.right; ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Catches a window that shows anything but the composer's frame pixel for pixel (scaled,
// shifted, or drawn with other text), and a menu item that does not light up red under the
// pointer and turn black again once the pointer leaves it.
TEST(MainWindow, ShowsTheComposedFrameWithTheItemUnderThePointerLit) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const bool over : {true, false}) {
        pointerMoved(form.runningGame().vars, over ? 400 : 600, over ? 307 : 500);
        form.frameTick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QImage shown =
            form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        test::FrameMaker maker(form.images());
        maker.composer.update(form.runningGame(), 0);
        EXPECT_EQ(shown, maker.image()) << over;
        EXPECT_EQ(startItemPixels(shown, qRgb(255, 0, 0)) >= minimumInk, over);
        EXPECT_EQ(startItemPixels(shown, qRgb(0, 0, 0)) >= minimumInk, !over);
    }
}

/// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Catches a tick on a still screen that composes, paints or shows a frame that cannot have
// changed, and a changed frame that is not shown.
TEST(MainWindow, ATickWithNothingChangedPaintsNothing) {
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const auto tickAndShow = [&form] {
        form.frameTick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    tickAndShow();
    PaintCounter counter(form.playfieldWidget());
    tickAndShow();
    tickAndShow();
    EXPECT_EQ(counter.paints, 0);

    form.runningGame().vars.startColour = red;
    tickAndShow();
    EXPECT_EQ(counter.paints, 1);
}

// Catches sound that follows the window instead of the application: the game's own boxes (an
// error report) must not silence it, and it must start muted unless the game is active.
TEST(MainWindow, IsHeardExactlyWhileTheGameIsTheActiveApplication) {
    MainWindow form;
    EXPECT_EQ(form.sound().isMuted(), QGuiApplication::applicationState() != Qt::ApplicationActive);
    QWidget ownBox;
    form.show();
    ownBox.show();
    ownBox.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_FALSE(form.sound().isMuted());
}

struct PlacementCase {
    const char* name;
    QRect available;
    QPoint topLeft;
};

// Catches a window centred off the screen's top or left edge, where its title bar could not be
// grabbed, or one no longer centred where the screen is large enough.
TEST(MainWindowPlacement, CentresButKeepsTheTopLeftCornerOnTheAvailableArea) {
    const PlacementCase cases[] = {
        {"large screen", QRect(0, 0, 1024, 768), QPoint(112, 84)},
        {"panel at the top", QRect(0, 30, 1280, 994), QPoint(240, 227)},
        {"second screen", QRect(1920, 0, 1024, 768), QPoint(2032, 84)},
        {"640 x 480", QRect(0, 0, 640, 480), QPoint(0, 0)},
        {"scaled by two", QRect(0, 0, 512, 384), QPoint(0, 0)},
        {"short with a panel", QRect(0, 24, 1024, 576), QPoint(112, 24)},
        {"narrow on the right", QRect(1024, 0, 600, 900), QPoint(1024, 150)},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(placeInside(c.available, QSize(800, 600)), c.topLeft) << c.name;
    }
}

/// Some ball on the field has stepped through its frames.
bool aBallHasAnimated(const Game& game) {
    for (std::size_t i = 0; i < game.sprites.count(); ++i) {
        if (const auto* ball = dynamic_cast<const Ball*>(&game.sprites.at(i))) {
            return ball->framePos > 0;
        }
    }
    return false;
}

// Catches a title screen that keeps the window ticking though nothing on it can change, a press
// on Start that finds the ticks or the spawn timers asleep, and a game that sleeps in play.
TEST(MainWindow, TheStillTitleSleepsAndAGameStartedFromItNever) {
    constexpr int generousMs = 5000;
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(processEventsUntil([&] { return form.ticker().sleeping(); }, generousMs));

    QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, QPoint(400, 307));
    ASSERT_EQ(form.runningGame().vars.gameMode, GameMode::playing);
    bool slept = false;
    const auto playedASecond = [&] {
        slept = slept || form.ticker().sleeping();
        return form.frameRate() > 0 && aBallHasAnimated(form.runningGame());
    };
    EXPECT_TRUE(processEventsUntil(playedASecond, generousMs)) << "the spawners or the ticks stand";
    EXPECT_FALSE(slept);
    EXPECT_GT(form.frameRate(), 10);
}

// Catches an open table that lets presses through to the drawn menu underneath, or one that
// also covers the sound icon below it.
TEST(MainWindow, TheOpenTableTakesThePressesOverTheMenu) {
    MainWindow form;
    form.show();
    form.scoreBoard().openScorePage();
    const QPoint startItem(400, 307);
    QWidget* underPointer = form.childAt(startItem);
    ASSERT_NE(underPointer, nullptr);
    EXPECT_TRUE(form.scoreBoard().scorePage().isAncestorOf(underPointer));
    QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(&form, startItem));
    EXPECT_EQ(form.runningGame().vars.gameMode, GameMode::title);
    EXPECT_EQ(form.childAt(45, 580), &form.playfieldWidget());
}

} // namespace
} // namespace vintor
