#include "speaker.h"

#include "finishing.h"
#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace make_pictures {

namespace {

constexpr QSize kIconSize(50, 30);
/// The speaker's axis, and where its cone opens.
constexpr double kAxisY = 15.0;
constexpr double kConeMouthX = 22.0;
constexpr double kConeRimWidth = 2.0;
constexpr double kConeHalfHeight = 12.0;
constexpr double kMagnetHalfHeight = 5.0;
/// Radii of the three waves around the cone's mouth, the pen they are drawn with, and their
/// half-opening in sixteenths of a degree.
constexpr double kWaveRadii[] = {6.0, 11.5, 17.0};
constexpr double kWavePen = 2.6;
constexpr int kWaveHalfSpan = 42 * 16;

QPainterPath speakerOutline() {
    QPainterPath speaker;
    // Magnet and cone overlap; winding fill joins them instead of cutting the overlap out.
    speaker.setFillRule(Qt::WindingFill);
    // The magnet at the back, then the cone widening towards the mouth. Straight edges lie on
    // whole pixels: a half-covered pixel row along an edge would show as a brown line, being
    // smoothed towards the playfield orange.
    speaker.addRoundedRect(QRectF(4.0, kAxisY - kMagnetHalfHeight, 8.0, 2 * kMagnetHalfHeight), 1.5,
                           1.5);
    speaker.addPolygon(QPolygonF({{11.0, kAxisY - kMagnetHalfHeight},
                                  {kConeMouthX, kAxisY - kConeHalfHeight},
                                  {kConeMouthX + kConeRimWidth, kAxisY - kConeHalfHeight},
                                  {kConeMouthX + kConeRimWidth, kAxisY + kConeHalfHeight},
                                  {kConeMouthX, kAxisY + kConeHalfHeight},
                                  {11.0, kAxisY + kMagnetHalfHeight}}));
    speaker.closeSubpath();
    return speaker.simplified();
}

void paintWaves(QPainter& painter, QRgb ink) {
    QPen pen(QColor::fromRgb(ink), kWavePen);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(kConeMouthX + 1.0, kAxisY);
    for (const double radius : kWaveRadii) {
        const QRectF circle(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        painter.drawArc(circle, -kWaveHalfSpan, 2 * kWaveHalfSpan);
    }
}

} // namespace

QImage makeSpeakerIcon(QRgb ink, bool soundWaves) {
    QImage layer = emptyLayer(kIconSize);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(speakerOutline(), QColor::fromRgb(ink));
    if (soundWaves) {
        paintWaves(painter, ink);
    }
    painter.end();
    return keyed(layer, kKeyYellow, kPlayfieldOrange);
}

} // namespace make_pictures
