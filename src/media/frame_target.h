#pragma once

#include "image_list.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

class QPainter;

namespace vintor {

/// Where a frame of the playfield is drawn: an image that holds the playfield with its top-left
/// corner at `origin`, and the part of the playfield to draw. Nothing outside that part is
/// touched, so a window's own image can be drawn into where it changed and nowhere else.
class FrameTarget {
public:
    /// The whole of `image` is the playfield.
    FrameTarget(QImage& image); // NOLINT(google-explicit-constructor): any image can be a field
    /// `area` is in playfield pixels.
    FrameTarget(QImage& image, QPoint origin, const QRegion& area);

    const QRegion& area() const { return drawArea; }

    /// Frame `frame` of the entry with its top-left corner at (x, y) of the playfield.
    void drawPicture(const ImageList& images, const ImageEntry& entry, int x, int y,
                     int frame) const;
    void fill(QRgb colour) const;
    /// Starts `painter` on the image in playfield pixels, clipped to the area.
    void beginPainting(QPainter& painter) const;

private:
    QImage& image;
    QPoint origin;
    QRegion drawArea;
};

} // namespace vintor
