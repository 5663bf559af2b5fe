#pragma once

#include "game/sprite_engine.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace vintor {

/// Where the 800 x 600 field lies in an area larger than itself, such as a full screen: scaled
/// up by the largest whole factor that fits, pixel for pixel, and centred; where not even twice
/// its size fits, fitted as large as it goes at its own proportions, smoothly. In an area of its
/// own size it lies as it is.
class FieldScaling {
public:
    /// The field at its own size, at the area's top-left corner.
    FieldScaling();
    /// The field in an area of `size`.
    static FieldScaling fit(QSize size);

    /// Where the field shows in the area.
    const QRect& shown() const { return shownRect; }
    /// Each field pixel is a square of whole area pixels.
    bool crisp() const { return isCrisp; }
    /// The field lies as it is, at the area's top-left corner.
    bool identity() const { return shownRect == QRect(QPoint(), fieldSize); }

    /// The field pixel at an area position; outside the field when the position is.
    QPoint toField(QPointF position) const;
    /// The area pixels that show any of the field pixels of `area`.
    QRect toArea(const QRect& area) const;
    /// The field pixels that the area pixels of `area` show.
    QRect toField(const QRect& area) const;
    QRegion toArea(const QRegion& area) const;
    QRegion toField(const QRegion& area) const;

private:
    static constexpr QSize fieldSize{playfieldWidth, playfieldHeight};

    FieldScaling(QRect shown, bool crisp) : shownRect(shown), isCrisp(crisp) {}

    QRect shownRect;
    bool isCrisp;
};

} // namespace vintor
