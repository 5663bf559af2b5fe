#pragma once

#include <QImage>

namespace make_pictures {

/// "Fon": the 800 x 600 orange playfield with a glowing S-shaped band of light and sparkles
/// down its left side.
QImage makePlayfield();

} // namespace make_pictures
