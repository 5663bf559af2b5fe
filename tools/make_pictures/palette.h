#pragma once

#include <QRgb>

namespace make_pictures {

/// The playfield's orange: sprites and icons are smoothed towards it, since that is what they sit
/// on.
constexpr QRgb kPlayfieldOrange = qRgb(255, 169, 4);

/// Colour keys: a pixel of exactly this colour is left out when the picture is drawn.
constexpr QRgb kKeyBlack = qRgb(0, 0, 0);
constexpr QRgb kKeyYellow = qRgb(255, 255, 0);
constexpr QRgb kKeyTurquoise = qRgb(13, 219, 219);
/// The about pages' key, which is also the colour their letters are smoothed towards.
constexpr QRgb kKeyAboutOrange = qRgb(255, 128, 64);

/// The ball's rim and the green of the score digits.
constexpr QRgb kBallRimGreen = qRgb(0, 153, 0);
constexpr QRgb kDigitGreen = qRgb(0, 128, 0);
/// The "miss" word.
constexpr QRgb kMissBlue = qRgb(0, 0, 255);
/// The sound icon.
constexpr QRgb kSpeakerBlack = qRgb(0, 0, 0);
/// The sound icon under the pointer.
constexpr QRgb kHoverRed = qRgb(255, 0, 0);

} // namespace make_pictures
