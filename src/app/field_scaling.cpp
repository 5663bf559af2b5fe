#include "field_scaling.h"

#include <algorithm>
#include <cmath>

namespace vintor {

namespace {

/// Below this whole factor the field is fitted smoothly instead: at its own size in the middle
/// of a screen it would be too small to play on.
constexpr int leastCrispFactor = 2;

} // namespace

FieldScaling::FieldScaling() : shownRect(QPoint(), fieldSize), isCrisp(true) {}

FieldScaling FieldScaling::fit(QSize size) {
    const int factor =
        std::min(size.width() / fieldSize.width(), size.height() / fieldSize.height());
    if (size == fieldSize || factor >= leastCrispFactor) {
        const QSize scaled = fieldSize * std::max(factor, 1);
        const QPoint corner((size.width() - scaled.width()) / 2,
                            (size.height() - scaled.height()) / 2);
        return {QRect(corner, scaled), true};
    }
    const QSize fitted = fieldSize.scaled(size, Qt::KeepAspectRatio);
    const QPoint corner((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2);
    return {QRect(corner, fitted), false};
}

QPoint FieldScaling::toField(QPointF position) const {
    // Whole factors divide exactly; the fractional fit takes the pixel the position falls in.
    const double x = (position.x() - shownRect.x()) * fieldSize.width() / shownRect.width();
    const double y = (position.y() - shownRect.y()) * fieldSize.height() / shownRect.height();
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

QRect FieldScaling::toArea(const QRect& area) const {
    // From the first area pixel of the field's top-left pixel to the last of its bottom-right.
    const auto from = [this](int fieldX, int fieldY) {
        return QPoint(
            shownRect.x() + static_cast<int>(std::floor(static_cast<double>(fieldX) *
                                                        shownRect.width() / fieldSize.width())),
            shownRect.y() + static_cast<int>(std::floor(static_cast<double>(fieldY) *
                                                        shownRect.height() / fieldSize.height())));
    };
    // A smooth fit blends neighbouring field pixels into each area pixel: one more all round.
    const int blend = isCrisp ? 0 : 1;
    return QRect(from(area.left(), area.top()) - QPoint(blend, blend),
                 from(area.right() + 1, area.bottom() + 1) + QPoint(blend - 1, blend - 1));
}

QRect FieldScaling::toField(const QRect& area) const {
    const int blend = isCrisp ? 0 : 1;
    const QPoint topLeft = toField(QPointF(area.topLeft())) - QPoint(blend, blend);
    const QPoint bottomRight = toField(QPointF(area.bottomRight())) + QPoint(blend, blend);
    return QRect(topLeft, bottomRight).intersected(QRect(QPoint(), fieldSize));
}

QRegion FieldScaling::toArea(const QRegion& area) const {
    QRegion mapped;
    for (const QRect& part : area) {
        mapped += toArea(part);
    }
    return mapped;
}

QRegion FieldScaling::toField(const QRegion& area) const {
    QRegion mapped;
    for (const QRect& part : area) {
        mapped += toField(part);
    }
    return mapped;
}

} // namespace vintor
