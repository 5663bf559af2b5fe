#include "glossy_shapes.h"

#include "finishing.h"
#include "palette.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <vector>

namespace make_pictures {

namespace {

/// Ball frame size.
constexpr int kBallFrame = 98;
/// Frames of "shar": two empty, eighteen growing, two full-sized, two rings.
constexpr int kBallFrames = 24;
/// Frames that stay empty, so that a new ball is invisible at first.
constexpr int kEmptyBallFrames = 2;
/// Diameter at frame 2, and its growth per frame up to frame 19.
constexpr double kFirstDiameter = 10.0;
constexpr double kDiameterStep = 5.0;
/// Last frame of steady growth; the two after it reach 97 and 98 px.
constexpr int kLastGrowingFrame = 19;
constexpr std::array<double, 2> kFullDiameters = {97.0, 98.0};
/// Ring widths of the bursting ball's last two frames.
constexpr double kBurstRingWidth = 9.0;
constexpr double kFadingRingWidth = 4.0;

/// The rim widens with the ball: (diameter, rim width) points, straight lines between them.
struct RimPoint {
    double diameter;
    double width;
};
constexpr std::array<RimPoint, 3> kRimWidths = {{{10.0, 1.0}, {95.0, 7.0}, {98.0, 8.0}}};

/// Heart frame size and the number of frames of one heartbeat.
constexpr int kHeartFrameWidth = 70;
constexpr int kHeartFrameHeight = 57;
constexpr int kHeartFrames = 22;
/// Heart sizes while it grows; it stays at the last one over frames 8-13 and then shrinks back
/// through the same sizes.
constexpr std::array<QSize, 9> kHeartSizes = {
    {{24, 21}, {30, 25}, {36, 29}, {40, 33}, {46, 37}, {52, 43}, {60, 49}, {66, 53}, {70, 57}}};
constexpr int kFullHeartFrames = 6;
/// The lives icon's size, filled by its heart.
constexpr QSize kLivesIconSize(20, 16);

double rimWidthFor(double diameter) {
    for (std::size_t i = 1; i < kRimWidths.size(); ++i) {
        const RimPoint& low = kRimWidths[i - 1];
        const RimPoint& high = kRimWidths[i];
        if (diameter <= high.diameter) {
            const double share = (diameter - low.diameter) / (high.diameter - low.diameter);
            return low.width + share * (high.width - low.width);
        }
    }
    return kRimWidths.back().width;
}

QRectF centredSquare(double size) {
    const double origin = (kBallFrame - size) / 2.0;
    return {origin, origin, size, size};
}

QRectF scaledAboutCentre(const QRectF& rect, double factor) {
    const QSizeF size = rect.size() * factor;
    return {rect.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

/// The ball's light-green body: nearly white on top, greener below, a soft shine up front and a
/// faint reflected arc just inside the lower rim.
void paintGlossyBody(QPainter& painter, const QRectF& body) {
    painter.setPen(Qt::NoPen);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, QColor(244, 255, 238));
    fill.setColorAt(0.5, QColor(168, 240, 142));
    fill.setColorAt(1.0, QColor(64, 200, 44));
    painter.setBrush(fill);
    painter.drawEllipse(body);

    // The edge falls off a little, which makes the disc read as a sphere.
    QRadialGradient edgeShade(body.center(), body.width() / 2);
    edgeShade.setColorAt(0.72, QColor(0, 110, 0, 0));
    edgeShade.setColorAt(1.0, QColor(0, 110, 0, 70));
    painter.setBrush(edgeShade);
    painter.drawEllipse(body);

    const QPointF shineCentre(body.center().x() - body.width() * 0.12,
                              body.top() + body.height() * 0.28);
    QRadialGradient shine(shineCentre, body.width() * 0.36);
    shine.setColorAt(0.0, QColor(255, 255, 255, 235));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(shine);
    painter.drawEllipse(body);

    QPen reflection(QColor(235, 255, 225, 100), std::max(1.0, body.width() * 0.045));
    reflection.setCapStyle(Qt::RoundCap);
    painter.setPen(reflection);
    painter.setBrush(Qt::NoBrush);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock: the lowest quarter.
    painter.drawArc(scaledAboutCentre(body, 0.86), 225 * 16, 90 * 16);
}

QImage ballFrame(double diameter) {
    QImage layer = emptyLayer({kBallFrame, kBallFrame});
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ball = centredSquare(diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(kBallRimGreen));
    painter.drawEllipse(ball);
    const double rim = rimWidthFor(diameter);
    paintGlossyBody(painter, ball.adjusted(rim, rim, -rim, -rim));
    return layer;
}

QImage ringFrame(double width) {
    QImage layer = emptyLayer({kBallFrame, kBallFrame});
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = centredSquare(kBallFrame);
    QPainterPath ring;
    ring.addEllipse(outer);
    ring.addEllipse(outer.adjusted(width, width, -width, -width));
    painter.fillPath(ring, QColor::fromRgb(kBallRimGreen));
    return layer;
}

QImage ballFrameAt(int frame) {
    if (frame < kEmptyBallFrames) {
        return emptyLayer({kBallFrame, kBallFrame});
    }
    if (frame <= kLastGrowingFrame) {
        return ballFrame(kFirstDiameter + kDiameterStep * (frame - kEmptyBallFrames));
    }
    const int afterGrowth = frame - kLastGrowingFrame - 1;
    if (afterGrowth < static_cast<int>(kFullDiameters.size())) {
        return ballFrame(kFullDiameters[afterGrowth]);
    }
    return ringFrame(frame == kBallFrames - 1 ? kFadingRingWidth : kBurstRingWidth);
}

/// A heart whose lobes touch the top of `box`, its sides the sides and its tip the bottom.
QPainterPath heartPath(const QRectF& box) {
    const auto at = [&box](double u, double v) {
        return QPointF(box.left() + u * box.width(), box.top() + v * box.height());
    };
    QPainterPath heart(at(0.5, 0.24));
    heart.cubicTo(at(0.5, 0.09), at(0.39, 0.0), at(0.25, 0.0));
    heart.cubicTo(at(0.10, 0.0), at(0.0, 0.12), at(0.0, 0.29));
    heart.cubicTo(at(0.0, 0.56), at(0.28, 0.72), at(0.5, 1.0));
    heart.cubicTo(at(0.72, 0.72), at(1.0, 0.56), at(1.0, 0.29));
    heart.cubicTo(at(1.0, 0.12), at(0.90, 0.0), at(0.75, 0.0));
    heart.cubicTo(at(0.61, 0.0), at(0.5, 0.09), at(0.5, 0.24));
    heart.closeSubpath();
    return heart;
}

/// A glossy red heart, light at the top and deep red at the tip, with a shine on its left lobe.
void paintGlossyHeart(QPainter& painter, const QRectF& box) {
    const QPainterPath heart = heartPath(box);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, QColor(255, 128, 128));
    fill.setColorAt(0.45, QColor(232, 24, 36));
    fill.setColorAt(1.0, QColor(150, 0, 12));
    painter.fillPath(heart, fill);

    QRadialGradient shine(box.left() + box.width() * 0.28, box.top() + box.height() * 0.24,
                          box.width() * 0.3);
    shine.setColorAt(0.0, QColor(255, 255, 255, 220));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillPath(heart, shine);

    // A darker edge keeps the heart's outline clear on the bright playfield.
    const double edge = std::max(1.0, box.width() / 32);
    painter.strokePath(heartPath(box.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2)),
                       QPen(QColor(125, 0, 8), edge));
}

QImage heartLayer(QSize frame, QSize heart) {
    QImage layer = emptyLayer(frame);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF origin((frame.width() - heart.width()) / 2.0,
                         (frame.height() - heart.height()) / 2.0);
    paintGlossyHeart(painter, QRectF(origin, QSizeF(heart)));
    return layer;
}

QSize heartSizeAt(int frame) {
    const int growing = static_cast<int>(kHeartSizes.size()) - 1;
    if (frame < growing) {
        return kHeartSizes[frame];
    }
    if (frame < growing + kFullHeartFrames) {
        return kHeartSizes.back();
    }
    return kHeartSizes[kHeartFrames - 1 - frame];
}

} // namespace

QImage makeBallStrip() {
    std::vector<QImage> frames;
    for (int frame = 0; frame < kBallFrames; ++frame) {
        frames.push_back(keyed(centred(ballFrameAt(frame)), kKeyBlack, kPlayfieldOrange));
    }
    return strip(frames);
}

QImage makeHeartStrip() {
    std::vector<QImage> frames;
    for (int frame = 0; frame < kHeartFrames; ++frame) {
        const QImage layer = heartLayer({kHeartFrameWidth, kHeartFrameHeight}, heartSizeAt(frame));
        frames.push_back(keyed(centred(layer), kKeyBlack, kPlayfieldOrange));
    }
    return strip(frames);
}

QImage makeLivesIcon() {
    return keyed(heartLayer(kLivesIconSize, kLivesIconSize), kKeyTurquoise, kPlayfieldOrange);
}

} // namespace make_pictures
