#pragma once

#include <QFont>
#include <QString>

namespace vintor {

/// Where Debian's fonts-wine keeps its Tahoma.
inline const QString wineFontFolder = QStringLiteral("/usr/share/wine/fonts");

/// Makes the Tahoma face available to the program. Debian ships it with Wine's fonts, which
/// fontconfig does not list, so we register the regular face from `fontFolder` ourselves and let
/// Qt embolden it: Wine's own bold face is as thin as its regular one. Without Tahoma the texts
/// use Liberation Sans, else DejaVu Sans, else whatever sans-serif face the system has, set
/// small enough for the menu's press boxes, and we say on standard error which. Call once at
/// start-up, after the application object exists.
void registerGameFonts(const QString& fontFolder = wineFontFolder);

/// The family every text of the game is set in: Tahoma, else Liberation Sans, else DejaVu Sans,
/// else the system's sans-serif face.
QString textFamily();

/// Everything drawn over the playfield: Tahoma, bold, 16 pixels (12 points at 96 dpi); another
/// face a little smaller, so that every menu text stays inside its press box.
QFont overlayFont();

/// The window's own controls: Tahoma, 8 points.
QFont windowFont();

/// The face's Windows ascent (usWinAscent) in pixels: how far below the top of a text's
/// character cell its baseline lies.
int windowsAscent(const QFont& font);

} // namespace vintor
