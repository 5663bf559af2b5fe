#pragma once

#include <QFont>

namespace vintor {

/// Makes the Tahoma face available to the program. Debian ships it with Wine's fonts, which
/// fontconfig does not list, so we register those files ourselves; without them the texts fall
/// back to a close sans-serif face and we say so on standard error. Call once at start-up, after
/// the application object exists; a second call finds Tahoma present and does nothing.
void registerGameFonts();

/// Everything drawn over the playfield: Tahoma, bold, 16 pixels (12 points at 96 dpi).
QFont overlayFont();

/// The window's own controls: Tahoma, 8 points.
QFont windowFont();

} // namespace vintor
