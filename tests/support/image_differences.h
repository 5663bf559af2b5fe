#pragma once

#include <QImage>
#include <QRect>

namespace vintor::test {

/// The bounding box of the pixels that differ between two surfaces of one size.
inline QRect differences(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace vintor::test
