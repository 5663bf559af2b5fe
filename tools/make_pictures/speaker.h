#pragma once

#include <QImage>
#include <QRgb>

namespace make_pictures {

/// The 50 x 30 sound icon on yellow: a loudspeaker seen from the side, cone opening to the right,
/// in `ink`; with three sound waves when the sound is on.
QImage makeSpeakerIcon(QRgb ink, bool soundWaves);

} // namespace make_pictures
