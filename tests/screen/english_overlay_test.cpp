// The game in English: its translation installed for the whole run of these tests.

#include "fake_menu_actions.h"
#include "fake_platform.h"
#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "frame/pointer_input.h"
#include "game/game.h"
#include "game/game_variables.h"
#include "language/game_language.h"
#include "media/image_list.h"
#include "screen/game_fonts.h"
#include "screen/overlay_translation.h"
#include "support/composed_frame.h"
#include "support/image_differences.h"

#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

class English : public testing::Test {
protected:
    static void SetUpTestSuite() {
        registerGameFonts();
        ASSERT_TRUE(installTranslation(QStringLiteral("en")));
    }

    QImage render(const GameVariables& vars) {
        QImage surface(800, 600, QImage::Format_RGB32);
        surface.fill(Qt::gray);
        drawOverlay(overlay, surface, vars, 0);
        return surface;
    }

    ImageList images;
    const GlyphFont glyphs;
    /// Made after the translation is installed, as the main window's is.
    const Overlay overlay{images.pictureSet(), glyphs, translatedOverlayWords()};
};

struct EnglishItem {
    QString text;
    Colour GameVariables::*colour;
    HotBox MenuHotBoxes::*press;
    HotBox MenuHotBoxes::*hover;
    std::string action;
};

// Catches an item still drawn in Russian or on the Russian spot, and a box that answers where the
// Russian word was rather than where the English one is drawn: each English item is drawn at its
// own width, centred, and its first and last drawn columns light it up and press it.
TEST_F(English, MenuItemsAreDrawnCentredAndAnswerOverTheirDrawnText) {
    const std::vector<EnglishItem> items{
        {"Start game", &GameVariables::startColour, &MenuHotBoxes::startPress,
         &MenuHotBoxes::startHover, ""},
        {"About", &GameVariables::aboutColour, &MenuHotBoxes::aboutPress, &MenuHotBoxes::aboutHover,
         ""},
        {"High scores", &GameVariables::recordsColour, &MenuHotBoxes::recordsPress,
         &MenuHotBoxes::recordsHover, "openScorePage"},
        {"Exit", &GameVariables::exitColour, &MenuHotBoxes::exitPress, &MenuHotBoxes::exitHover,
         "closeMainWindow"},
        {"SEND THE RESULT", &GameVariables::sendColour, &MenuHotBoxes::sendPress,
         &MenuHotBoxes::sendHover, "openSendForm"},
    };
    const MenuHotBoxes boxes = overlay.hotBoxes();
    const QFontMetrics metrics(overlayFont());
    // The result screen shows the menu and the send item together.
    GameVariables dark;
    dark.gameMode = GameMode::gameOver;
    const QImage darkSurface = render(dark);
    for (const EnglishItem& item : items) {
        SCOPED_TRACE(item.text.toStdString());
        GameVariables lit = dark;
        lit.*item.colour = white;
        const QRect ink = differences(darkSurface, render(lit));
        ASSERT_FALSE(ink.isEmpty());
        // The word drawn is the English one: as wide as its advance, give or take the glyphs'
        // side bearings.
        EXPECT_NEAR(ink.width(), metrics.horizontalAdvance(item.text), 4);
        EXPECT_NEAR(ink.center().x(), 400, 3);
        const HotBox press = boxes.*item.press;
        EXPECT_TRUE(press.contains(ink.left(), ink.center().y()) &&
                    press.contains(ink.right(), ink.center().y()));
        // And no wider than the drawn word and its soft edges.
        EXPECT_LE(press.right - press.left, ink.width() + 8);
        for (const int x : {ink.left(), ink.right()}) {
            GameVariables pointed = dark;
            pointerMoved(pointed, x, ink.center().y(), boxes);
            EXPECT_EQ(pointed.*item.colour, red) << "at x " << x;
        }
        if (!item.action.empty()) {
            FakePlatform platform;
            Game game(platform);
            FakeMenuActions actions(platform.log);
            game.vars.gameMode = GameMode::gameOver;
            pointerPressed(game, actions, ink.right(), ink.center().y(), boxes);
            EXPECT_GT(platform.logged(item.action), 0);
        }
    }
}

// Catches the result panel's counts overlapping or off the middle once their labels are English.
TEST_F(English, ResultPanelCountsStandApartAndCentred) {
    GameVariables vars;
    vars.gameMode = GameMode::gameOver;
    vars.resultSent = true;
    vars.score = 123456;
    vars.hits = 9999;
    vars.misses = 888;
    vars.skipped = 777;
    QImage surface(800, 600, QImage::Format_RGB32);
    surface.fill(Qt::white);
    drawOverlay(overlay, surface, vars, 0);
    // Columns of the panel's line that hold ink, and the runs of blank columns between them.
    std::vector<int> inked;
    for (int x = 0; x < 800; ++x) {
        for (int y = 168; y < 192; ++y) {
            if (surface.pixel(x, y) != qRgb(255, 255, 255)) {
                inked.push_back(x);
                break;
            }
        }
    }
    ASSERT_FALSE(inked.empty());
    int wideGaps = 0;
    for (std::size_t i = 1; i < inked.size(); ++i) {
        wideGaps += inked[i] - inked[i - 1] > 30;
    }
    EXPECT_EQ(wideGaps, 3);
    EXPECT_NEAR((inked.front() + inked.back()) / 2, 400, 3);
}

// Catches the Russian about pages or "miss" popup shown in the English game.
TEST_F(English, PicturesWithWordsComeInEnglish) {
    for (const char* name : {"miss", "about1", "about2", "about3"}) {
        const QImage shown = images.entryByName(name).picture;
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  QImage(QStringLiteral(":/pictures/en/%1.png").arg(QLatin1String(name)))
                      .convertToFormat(QImage::Format_RGB32))
            << name;
    }
    EXPECT_EQ(gameLanguageTag(), QStringLiteral("en"));
}

struct LanguageCase {
    QString setting;
    QStringList uiLanguages;
    QString chosen;
};

// Catches the settings file overruled by the system, a system in English left in Russian, or
// another language taken for English.
TEST(LanguageChoice, TheSettingsFileFirstThenTheSystemsFirstLanguage) {
    const std::vector<LanguageCase> cases{
        {"", {}, "ru"},       {"", {"ru-RU", "en-US"}, "ru"}, {"", {"en-GB", "ru-RU"}, "en"},
        {"", {"en"}, "en"},   {"", {"de-DE", "en-US"}, "ru"}, {"en", {"ru-RU"}, "en"},
        {" EN ", {}, "en"},   {"ru", {"en-US"}, "ru"},        {"fr", {"en-US"}, "en"},
        {"fr", {"de"}, "ru"},
    };
    for (const LanguageCase& c : cases) {
        EXPECT_EQ(chooseLanguage(c.setting, c.uiLanguages), c.chosen)
            << c.setting.toStdString() << " / " << c.uiLanguages.join(',').toStdString();
    }
}

} // namespace
} // namespace vintor::test
