#include "game_fonts.h"

#include "screen_logging.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QtEndian>
#include <array>
#include <cmath>

namespace vintor {

namespace {

/// A family and the pixel size the overlay sets it in.
struct TextFace {
    QString family;
    int overlayPixelSize;
};

/// The faces tried in turn: Tahoma, which the menu texts and their press boxes were laid out
/// for, at 12 points at 96 dpi; then widespread faces, each at a size that keeps every menu
/// text inside its press box with a pixel to spare for another renderer's hinting: Liberation
/// Sans has Arial's narrower widths, DejaVu Sans is wider still.
const std::array<TextFace, 3> textFaces{{
    {QStringLiteral("Tahoma"), 16},
    {QStringLiteral("Liberation Sans"), 15},
    {QStringLiteral("DejaVu Sans"), 13},
}};
const QString& gameFamily = textFaces.front().family;
/// A face we know nothing of is set as small as the widest face we know.
constexpr int unknownFacePixelSize = 13;
/// Tahoma's regular face in fonts-wine.
const QString wineTahomaFile = QStringLiteral("tahoma.ttf");

/// The window's controls keep the classic small dialog size.
constexpr int windowPointSize = 8;
/// An emboldened face is widened by a pixel a letter, as Windows does it; that brings the
/// regular Tahoma's widths within a few pixels of its bold face's over a whole menu text.
constexpr qreal emboldenedLetterSpacing = 1.0;

/// Byte offsets in the OpenType tables: unitsPerEm in 'head', usWinAscent in 'OS/2'.
constexpr int unitsPerEmOffset = 18;
constexpr int winAscentOffset = 74;

/// Qt emboldens Tahoma itself when the system has no bold Tahoma face.
bool tahomaIsEmboldened(const QString& family) {
    return family == gameFamily &&
           !QFontDatabase::styles(gameFamily).contains(QStringLiteral("Bold"));
}

/// The face fontconfig (or the system) gives for the generic sans-serif family.
QString systemSansSerif() {
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    return QFontInfo(font).family();
}

TextFace textFace() {
    for (const TextFace& face : textFaces) {
        if (QFontDatabase::hasFamily(face.family)) {
            return face;
        }
    }
    return {systemSansSerif(), unknownFacePixelSize};
}

QFont gameFace() {
    return QFont(textFamily());
}

quint16 bigEndianAt(const QByteArray& table, int offset) {
    return qFromBigEndian<quint16>(table.constData() + offset);
}

} // namespace

void registerGameFonts(const QString& fontFolder) {
    if (!QFontDatabase::hasFamily(gameFamily)) {
        const QString path = QDir(fontFolder).filePath(wineTahomaFile);
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
        }
    }
    const QString family = textFamily();
    if (family != gameFamily) {
        qCWarning(lcScreen, "Tahoma not found (install fonts-wine); texts use %s instead",
                  qPrintable(family));
    }
}

QString textFamily() {
    return textFace().family;
}

QFont overlayFont() {
    const TextFace face = textFace();
    QFont font(face.family);
    font.setPixelSize(face.overlayPixelSize);
    font.setBold(true);
    if (tahomaIsEmboldened(font.family())) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, emboldenedLetterSpacing);
    }
    // Grey antialiasing on every surface, so a text rasterised once looks as if drawn in place.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QFont windowFont() {
    QFont font = gameFace();
    font.setPointSize(windowPointSize);
    return font;
}

int windowsAscent(const QFont& font) {
    const QRawFont face = QRawFont::fromFont(font);
    const QByteArray head = face.fontTable("head");
    const QByteArray os2 = face.fontTable("OS/2");
    if (head.size() < unitsPerEmOffset + 2 || os2.size() < winAscentOffset + 2) {
        return QFontMetrics(font).ascent();
    }
    const quint16 unitsPerEm = bigEndianAt(head, unitsPerEmOffset);
    return static_cast<int>(
        std::lround(bigEndianAt(os2, winAscentOffset) * face.pixelSize() / unitsPerEm));
}

} // namespace vintor
