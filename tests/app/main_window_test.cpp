#include "app/main_window.h"
#include "game/sprites.h"
#include "scores/score_page_view.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace vintor {
namespace {

// Catches a start-up that leaves the game outside the title screen, silent, with lit menu items
// or without its background.
TEST(StartUp, leavesTheTitleScreenReady) {
    MainWindow form;
    const GameVariables& vars = form.runningGame().vars();
    EXPECT_EQ(vars.gameMode, gmTitle);
    EXPECT_EQ(vars.soundOn, 1);
    for (Colour colour :
         {vars.startColor, vars.aboutColor, vars.recordsColor, vars.exitColor, vars.sendColor})
        EXPECT_EQ(colour, black);
    ASSERT_EQ(form.runningGame().engine().count(), 1u);
    EXPECT_NE(dynamic_cast<Background*>(&form.runningGame().engine().at(0)), nullptr);
}

// Catches a window of the wrong size or caption, or one that can be maximised.
TEST(MainWindow, isAFixedCaptionedWindowOfTheFieldsSize) {
    MainWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vintor 3.0"));
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.playfieldWidget().geometry(), QRect(0, 0, 800, 600));
}

// Catches a tick that draws before the display has started, and a first tick that does not show
// the background.
TEST(MainWindow, theFirstTickAfterShowingDrawsTheBackground) {
    MainWindow form;
    form.frameTick();
    EXPECT_TRUE(form.playfieldWidget().backSurface().isNull());

    form.show();
    form.frameTick();
    const QImage& surface = form.playfieldWidget().backSurface();
    const QImage background =
        form.images().entryByName("fon").picture.convertToFormat(QImage::Format_RGB32);
    // Away from the menu, the sound icon and the credit line only the background shows.
    for (const QPoint at : {QPoint(600, 150), QPoint(250, 250), QPoint(700, 450), QPoint(5, 5)})
        EXPECT_EQ(surface.pixel(at), background.pixel(at)) << at.x() << "," << at.y();
}

// Catches sound that goes on while the player works in another window, or that stays muted
// after coming back.
TEST(MainWindow, isHeardOnlyWhileItIsTheActiveWindow) {
    MainWindow form;
    QWidget other;
    form.show();
    other.show();
    QApplication::setActiveWindow(&form);
    EXPECT_FALSE(form.sound().isMuted());
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(form.sound().isMuted());
    QApplication::setActiveWindow(&form);
    EXPECT_FALSE(form.sound().isMuted());
}

// Catches an open table that lets presses through to the drawn menu underneath, or one that
// also covers the sound icon below it.
TEST(MainWindow, theOpenTableTakesThePressesOverTheMenu) {
    MainWindow form;
    form.show();
    form.scoreBoard().openScorePage();
    const QPoint startItem(400, 307);
    QWidget* underPointer = form.childAt(startItem);
    ASSERT_NE(underPointer, nullptr);
    EXPECT_TRUE(form.scoreBoard().scorePage().isAncestorOf(underPointer));
    QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(&form, startItem));
    EXPECT_EQ(form.runningGame().vars().gameMode, gmTitle);
    EXPECT_EQ(form.childAt(45, 580), &form.playfieldWidget());
}

} // namespace
} // namespace vintor
