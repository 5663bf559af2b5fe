// Runs on a font configuration that has neither Tahoma nor DejaVu Sans.

#include "game/game_variables.h"
#include "media/image_list.h"
#include "screen/game_fonts.h"
#include "screen/overlay.h"

#include <QFontDatabase>
#include <QImage>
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
    images.bind(QImage::Format_RGB32);
    Overlay overlay(images);
    GameVariables vars;
    vars.gameMode = GameMode::title;
    vars.startColour = red;
    QImage surface(800, 600, QImage::Format_RGB32);
    surface.fill(Qt::white);
    overlay.draw(surface, vars, 0);
    int ink = 0;
    for (int y = 295; y < 320; ++y) {
        for (int x = 350; x < 452; ++x) {
            ink += surface.pixel(x, y) == qRgb(255, 0, 0);
        }
    }
    EXPECT_GE(ink, 50);
}

} // namespace
} // namespace vintor::test
