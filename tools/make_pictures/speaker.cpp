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
/// Radii of the three waves around the cone's mouth, the pen they are drawn with, and their
/// half-opening in sixteenths of a degree.
constexpr double kWaveRadii[] = {6.0, 11.5, 17.0};
constexpr double kWavePen = 2.6;
constexpr int kWaveHalfSpan = 42 * 16;

QPainterPath speakerOutline() {
    QPainterPath speaker;
    // The magnet at the back, then the cone widening towards the mouth.
    speaker.addRoundedRect(QRectF(4.0, kAxisY - 4.5, 8.0, 9.0), 1.5, 1.5);
    speaker.addPolygon(QPolygonF({{11.0, kAxisY - 4.5},
                                  {kConeMouthX, kAxisY - 12.0},
                                  {kConeMouthX + 1.5, kAxisY - 12.0},
                                  {kConeMouthX + 1.5, kAxisY + 12.0},
                                  {kConeMouthX, kAxisY + 12.0},
                                  {11.0, kAxisY + 4.5}}));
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
    if (soundWaves)
        paintWaves(painter, ink);
    painter.end();
    return keyed(layer, kKeyYellow, kPlayfieldOrange);
}

} // namespace make_pictures
