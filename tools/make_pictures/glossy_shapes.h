#pragma once

#include <QImage>

namespace make_pictures {

/// "shar": the ball swelling over 24 frames of 98 x 98 and bursting into a ring, on black.
QImage makeBallStrip();

/// "life": one heartbeat of the red bonus heart over 22 frames of 70 x 57, on black.
QImage makeHeartStrip();

/// "lifes": the small heart beside the lives count, 20 x 16 on turquoise.
QImage makeLivesIcon();

} // namespace make_pictures
