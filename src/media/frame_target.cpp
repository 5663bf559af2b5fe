#include "frame_target.h"

#include <QPainter>
#include <algorithm>
#include <span>

namespace vintor {

FrameTarget::FrameTarget(QImage& image) : FrameTarget(image, QPoint(), image.rect()) {}

FrameTarget::FrameTarget(QImage& image, QPoint origin, const QRegion& area)
    : image(image), origin(origin), drawArea(area), imageArea(area.translated(origin)) {}

void FrameTarget::drawPicture(const ImageList& images, const ImageEntry& entry, int x, int y,
                              int frame) const {
    images.draw(entry, image, x + origin.x(), y + origin.y(), frame,
                std::span<const QRect>(imageArea.begin(), imageArea.end()));
}

void FrameTarget::fill(QRgb colour) const {
    for (const QRect& part : imageArea) {
        const QRect pixels = part.intersected(image.rect());
        for (int row = pixels.top(); row <= pixels.bottom(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row)) + pixels.left();
            std::fill_n(line, pixels.width(), colour);
        }
    }
}

void FrameTarget::beginPainting(QPainter& painter) const {
    painter.begin(&image);
    painter.translate(origin);
    painter.setClipRegion(drawArea);
}

} // namespace vintor
