#include "finishing.h"

#include <QPainter>
#include <QRect>

namespace make_pictures {

namespace {

/// Bits dropped from an 8-bit channel on the way to 5 bits.
constexpr int kFiveBitShift = 3;
/// Bits dropped from the green channel on the way to the 6 bits of 5-6-5.
constexpr int kSixBitShift = 2;
/// Step that moves a channel into the neighbouring 5-bit value.
constexpr int kFiveBitStep = 1 << kFiveBitShift;

QRect visibleBounds(const QImage& layer) {
    QRect bounds;
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(layer.pixel(x, y)) >= kMinimumCoverage) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

/// Integer shift that moves [first, last] to the middle of `size` pixels.
int centringShift(int first, int last, int size) {
    return ((size - 1) - (first + last)) / 2;
}

int blendChannel(int premultiplied, int underlay, int alpha) {
    return premultiplied + (underlay * (255 - alpha) + 127) / 255;
}

/// Moves red into the next 5-bit value away from the key's red, which separates the colours in
/// both 16-bit layouts while hardly changing how the pixel looks.
QRgb nudgedAwayFrom(QRgb colour, QRgb key) {
    const int keyRed = qRed(key);
    const int red =
        keyRed >= 128 ? (keyRed & ~(kFiveBitStep - 1)) - 1 : (keyRed | (kFiveBitStep - 1)) + 1;
    return qRgb(red, qGreen(colour), qBlue(colour));
}

} // namespace

QImage emptyLayer(QSize size) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

QImage centred(const QImage& layer) {
    const QRect bounds = visibleBounds(layer);
    if (bounds.isEmpty()) {
        return layer;
    }
    const int dx = centringShift(bounds.left(), bounds.right(), layer.width());
    const int dy = centringShift(bounds.top(), bounds.bottom(), layer.height());
    QImage moved = emptyLayer(layer.size());
    QPainter painter(&moved);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dx, dy, layer);
    return moved;
}

QImage keyed(const QImage& layer, QRgb key, QRgb underlay) {
    QImage picture(layer.size(), QImage::Format_RGB888);
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb painted = layer.pixel(x, y);
            const int alpha = qAlpha(painted);
            if (alpha < kMinimumCoverage) {
                picture.setPixel(x, y, key);
                continue;
            }
            const QRgb colour = qRgb(blendChannel(qRed(painted), qRed(underlay), alpha),
                                     blendChannel(qGreen(painted), qGreen(underlay), alpha),
                                     blendChannel(qBlue(painted), qBlue(underlay), alpha));
            picture.setPixel(x, y,
                             sameAtSixteenBits(colour, key) ? nudgedAwayFrom(colour, key) : colour);
        }
    }
    return picture;
}

QImage strip(const std::vector<QImage>& frames) {
    const QSize frame = frames.front().size();
    QImage picture(frame.width() * static_cast<int>(frames.size()), frame.height(),
                   QImage::Format_RGB888);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        painter.drawImage(static_cast<int>(i) * frame.width(), 0, frames[i]);
    }
    return picture;
}

bool sameAtSixteenBits(QRgb a, QRgb b) {
    const bool sameRedBlue = qRed(a) >> kFiveBitShift == qRed(b) >> kFiveBitShift &&
                             qBlue(a) >> kFiveBitShift == qBlue(b) >> kFiveBitShift;
    const bool sameGreen565 = qGreen(a) >> kSixBitShift == qGreen(b) >> kSixBitShift;
    const bool sameGreen555 = qGreen(a) >> kFiveBitShift == qGreen(b) >> kFiveBitShift;
    return sameRedBlue && (sameGreen565 || sameGreen555);
}

} // namespace make_pictures
