#include "game_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <array>

namespace vintor {

namespace {

/// The face the menu texts and their hot boxes were laid out for.
const QString gameFamily = QStringLiteral("Tahoma");
/// Closest widespread face when Tahoma is nowhere to be found.
const QString fallbackFamily = QStringLiteral("DejaVu Sans");

/// Where Debian's fonts-wine puts its Tahoma (regular and bold).
constexpr std::array wineTahomaFiles{
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

/// Overlay text height: 12 points at 96 dpi.
constexpr int overlayPixelSize = 16;
/// The window's controls keep the classic small dialog size.
constexpr int windowPointSize = 8;

bool registerFontFile(const QString& path) {
    return QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
}

QFont gameFace() {
    QFont font;
    // Qt picks the first family it has, so a missing Tahoma quietly becomes the fallback.
    font.setFamilies({gameFamily, fallbackFamily});
    return font;
}

} // namespace

void registerGameFonts() {
    if (QFontDatabase::hasFamily(gameFamily))
        return;
    bool registered = false;
    for (const char* path : wineTahomaFiles)
        registered = registerFontFile(QString::fromLatin1(path)) || registered;
    if (!registered)
        qWarning("Tahoma not found (install fonts-wine); texts use %s instead",
                 qPrintable(fallbackFamily));
}

QFont overlayFont() {
    QFont font = gameFace();
    font.setPixelSize(overlayPixelSize);
    font.setBold(true);
    // Grey antialiasing on every surface, so a text rasterised once looks as if drawn in place.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QFont windowFont() {
    QFont font = gameFace();
    font.setPointSize(windowPointSize);
    return font;
}

} // namespace vintor
