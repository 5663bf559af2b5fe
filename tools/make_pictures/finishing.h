#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <vector>

namespace make_pictures {

/// Coverage (of 255) below which an antialiased edge pixel is left as background: fainter ones
/// would only show as specks of the underlay colour.
constexpr int kMinimumCoverage = 32;

/// A fully transparent premultiplied ARGB layer to paint one frame on.
QImage emptyLayer(QSize size);

/// The layer with its visible content moved by whole pixels so that the content's bounding box
/// sits in the middle of the frame (exactly, or half a pixel off when the slack is odd).
QImage centred(const QImage& layer);

/// Flattens a painted layer into an opaque 24-bit picture: uncovered pixels become exactly `key`;
/// covered ones are blended onto `underlay`, the colour the picture will be seen on, and then kept
/// apart from `key` even after reduction to 16 bits per pixel.
QImage keyed(const QImage& layer, QRgb key, QRgb underlay);

/// The frames side by side in one row, first frame on the left.
QImage strip(const std::vector<QImage>& frames);

/// True when the colours become equal after reduction to 5-6-5 or to 5-5-5.
bool sameAtSixteenBits(QRgb a, QRgb b);

} // namespace make_pictures
