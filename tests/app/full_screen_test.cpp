#include "app/main_window.h"
#include "scores/game_settings.h"
#include "scores/score_page_view.h"
#include "support/game_mode_printing.h"

#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace vintor {
namespace {

// Runs on an X screen of 1920 x 1200 (set up in CMake): full screen shows the field at twice
// its size, 160 pixels in from the left.
class FullScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    /// The window in full screen, its title screen drawn.
    static void enter(MainWindow& form) {
        form.screenMode().set(true);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(1920, 1200); }));
        QTest::qWait(100);
    }

    /// The middle of a field pixel's square on the screen.
    static QPoint onScreen(QPoint field) { return {160 + 2 * field.x() + 1, 2 * field.y() + 1}; }

    static bool remembered() { return fullScreenChosen(); }
};

struct MenuCase {
    const char* name;
    QPoint field;
    Colour GameVariables::*colour;
    /// What the press on the item did, as the window shows it.
    bool (*pressed)(MainWindow& form);
};

// Catches a pointer mapped off its item at twice the size: the item not lit under it, the press
// doing nothing or something else, the pointer shape of play not set, the score page not laid
// over the field at its scale.
TEST_F(FullScreen, EachMenuItemLightsUpAndActsUnderThePointer) {
    const MenuCase cases[] = {
        {"Начать игру",
         {400, 307},
         &GameVariables::startColour,
         [](MainWindow& form) {
             return form.runningGame().vars.gameMode == GameMode::playing &&
                    form.playfieldWidget().cursor().shape() == Qt::CrossCursor;
         }},
        {"Об игре",
         {400, 335},
         &GameVariables::aboutColour,
         [](MainWindow& form) { return form.runningGame().vars.gameMode == GameMode::about; }},
        {"Рекорды",
         {400, 365},
         &GameVariables::recordsColour,
         [](MainWindow& form) {
             const ScorePageView& page = form.scoreBoard().scorePage();
             return page.isVisible() && page.geometry() == QRect(160, 0, 1602, 946);
         }},
        {"Выход",
         {397, 395},
         &GameVariables::exitColour,
         [](MainWindow& form) { return !form.isVisible(); }},
    };
    for (const MenuCase& c : cases) {
        MainWindow form;
        enter(form);
        QTest::mouseMove(&form.playfieldWidget(), onScreen(c.field));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.runningGame().vars.*c.colour == red; }))
            << c.name;
        QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, onScreen(c.field));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.pressed(form); })) << c.name;
    }
}

// Catches a field smoothed or shifted at a whole factor, or drawn without the black around it.
TEST_F(FullScreen, ShowsTheFieldAtTwiceItsSizePixelForPixelOnBlack) {
    MainWindow form;
    enter(form);
    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(1920, 1200));
    for (const int x : {0, 159, 1760, 1919}) {
        EXPECT_EQ(shown.pixel(x, 600), qRgb(0, 0, 0)) << x;
    }
    int blocks = 0;
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; x += 3) {
            const QPoint corner(160 + 2 * x, 2 * y);
            const QRgb pixel = shown.pixel(corner);
            blocks += pixel == shown.pixel(corner + QPoint(1, 0)) &&
                      pixel == shown.pixel(corner + QPoint(0, 1)) &&
                      pixel == shown.pixel(corner + QPoint(1, 1));
        }
    }
    EXPECT_EQ(blocks, ((600 + 6) / 7) * ((800 + 2) / 3));
    EXPECT_NE(shown.pixel(onScreen({400, 300})), qRgb(0, 0, 0));
}

// Catches a press on the black beside the field taken as a shot at the field's edge, which
// would cost a life.
TEST_F(FullScreen, APressBesideTheFieldIsNone) {
    MainWindow form;
    enter(form);
    QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, onScreen({400, 307}));
    ASSERT_EQ(form.runningGame().vars.gameMode, GameMode::playing);
    const std::size_t sprites = form.runningGame().sprites.count();
    QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, QPoint(80, 600));
    EXPECT_EQ(form.runningGame().vars.shotPending, false);
    EXPECT_LE(form.runningGame().sprites.count(), sprites);
}

// Catches a key that does not switch, a window left at the screen's size, and a choice that is
// not remembered for the next start.
TEST_F(FullScreen, F11AndAltEnterSwitchAndTheChoiceIsRemembered) {
    MainWindow form;
    enter(form);
    EXPECT_TRUE(form.isFullScreen());
    EXPECT_TRUE(remembered());
    QTest::keyClick(&form, Qt::Key_F11);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(800, 600); }));
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_EQ(form.playfieldWidget().size(), QSize(800, 600));
    EXPECT_FALSE(remembered());
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(1920, 1200); }));
    EXPECT_TRUE(remembered());
    form.screenMode().set(false);
}

} // namespace
} // namespace vintor
