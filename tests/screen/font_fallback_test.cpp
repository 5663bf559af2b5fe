// Runs on font configurations without Tahoma: one with neither Tahoma nor DejaVu Sans, and the
// press-box table again on one with DejaVu Sans alone.

#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "frame/pointer_input.h"
#include "game/game_variables.h"
#include "media/image_list.h"
#include "screen/game_fonts.h"
#include "support/composed_frame.h"
#include "support/image_differences.h"

#include <QFontDatabase>
#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

namespace vintor::test {
namespace {

QString lastWarning;

void keepWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    lastWarning = message;
}

// Catches invisible texts, or a report that names a face other than the one in use.
TEST(FontFallback, WithoutTahomaOrDejaVuTheTextsUseTheSystemsSansSerifFace) {
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    registerGameFonts(QStringLiteral("/nonexistent"));
    qInstallMessageHandler(previous);

    const QString family = textFamily();
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    EXPECT_TRUE(lastWarning.contains(family)) << lastWarning.toStdString();

    ImageList images(QStringLiteral(VINTOR_PICTURES_DIR));
    const GlyphFont glyphs;
    const Overlay overlay(images.pictureSet(), glyphs);
    GameVariables vars;
    vars.gameMode = GameMode::title;
    vars.startColour = red;
    QImage surface(800, 600, QImage::Format_RGB32);
    surface.fill(Qt::white);
    drawOverlay(overlay, surface, vars, 0);
    int ink = 0;
    for (int y = 295; y < 320; ++y) {
        for (int x = 350; x < 452; ++x) {
            ink += surface.pixel(x, y) == qRgb(255, 0, 0);
        }
    }
    EXPECT_GE(ink, 50);
}

/// A text the player presses, the variable that colours it, and the box that answers the press.
struct PressableText {
    const char* name;
    Colour GameVariables::*colour;
    HotBox press;
};

// Catches a fallback face so wide or so tall that a menu text spills out of the box that
// answers its press, where a player's click on the word's end would do nothing.
TEST(FontFallback, EveryPressableTextStaysInsideItsPressBox) {
    const PressableText texts[] = {
        {"start", &GameVariables::startColour, hot_boxes::startPress},
        {"about", &GameVariables::aboutColour, hot_boxes::aboutPress},
        {"records", &GameVariables::recordsColour, hot_boxes::recordsPress},
        {"exit", &GameVariables::exitColour, hot_boxes::exitPress},
        {"send", &GameVariables::sendColour, hot_boxes::sendPress},
    };
    registerGameFonts(QStringLiteral("/nonexistent"));
    // A run whose font configuration leads to a particular face names it.
    if (const QString expected = qEnvironmentVariable("VINTOR_EXPECTED_FAMILY");
        !expected.isEmpty()) {
        ASSERT_EQ(textFamily(), expected);
    }
    SCOPED_TRACE(textFamily().toStdString());
    ImageList images(QStringLiteral(VINTOR_PICTURES_DIR));
    const GlyphFont glyphs;
    const Overlay overlay(images.pictureSet(), glyphs);
    // The result screen shows the menu and the send item together.
    GameVariables dark;
    dark.gameMode = GameMode::gameOver;
    const auto render = [&](const GameVariables& vars) {
        QImage surface(800, 600, QImage::Format_RGB32);
        surface.fill(Qt::gray);
        drawOverlay(overlay, surface, vars, 0);
        return surface;
    };
    const QImage darkSurface = render(dark);
    for (const PressableText& text : texts) {
        GameVariables lit = dark;
        lit.*text.colour = white;
        // Black against white tells every pixel the text touches, however faintly.
        const QRect ink = differences(darkSurface, render(lit));
        ASSERT_FALSE(ink.isEmpty()) << text.name;
        EXPECT_TRUE(text.press.contains(ink.left(), ink.top()) &&
                    text.press.contains(ink.right(), ink.bottom()))
            << text.name << ": ink from (" << ink.left() << ", " << ink.top() << ") to ("
            << ink.right() << ", " << ink.bottom() << ")";
    }
}

} // namespace
} // namespace vintor::test
