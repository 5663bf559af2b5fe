#include "frame_target.h"

#include <QPainter>
#include <algorithm>

namespace vintor {

FrameTarget::FrameTarget(QImage& image) : FrameTarget(image, QPoint(), image.rect()) {}

FrameTarget::FrameTarget(QImage& image, QPoint origin, const QRegion& area)
    : image(image), origin(origin), drawArea(area) {}

void FrameTarget::drawPicture(const ImageList& images, const ImageEntry& entry, int x, int y,
                              int frame) const {
    const QRect bounds = images.shownArea(entry, frame).translated(x, y);
    // A region keeps its rectangles in bands from top to bottom, so the first one that reaches
    // down to the picture is found by halving, and the last lies above the picture's bottom.
    const auto* part =
        std::lower_bound(drawArea.begin(), drawArea.end(), bounds.top(),
                         [](const QRect& rect, int top) { return rect.bottom() < top; });
    for (; part != drawArea.end() && part->top() <= bounds.bottom(); ++part) {
        if (part->intersects(bounds)) {
            images.draw(entry, image, x + origin.x(), y + origin.y(), frame,
                        part->translated(origin));
        }
    }
}

void FrameTarget::fill(QRgb colour) const {
    for (const QRect& part : drawArea) {
        const QRect pixels = part.translated(origin).intersected(image.rect());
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
