#include "background.h"

#include "palette.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace make_pictures {

namespace {

constexpr QSize kPlayfieldSize(800, 600);
/// Everything bright stays left of this column; the rest of the field is flat orange.
constexpr int kLightZoneWidth = 232;
/// The glow fades out over this many columns before the zone ends, so the zone leaves no edge.
constexpr double kZoneFadeWidth = 40.0;
/// Points along the band at which its distance is measured.
constexpr int kBandSamples = 240;
/// Widths (gaussian radii) of the band's white core and its warm glow, at their widest.
constexpr double kCoreRadius = 6.5;
constexpr double kGlowRadius = 30.0;
/// How strongly the glow tints the orange at the band's middle.
constexpr double kGlowStrength = 0.85;
/// Colour the glow goes towards before the core turns it white.
constexpr QRgb kWarmLight = qRgb(255, 238, 170);
/// Fixed seed: the sparkles land in the same places on every run.
constexpr std::uint32_t kSparkleSeed = 20250901;
constexpr int kSparkles = 34;
constexpr int kGlints = 70;

/// The band's centre line: in from the left edge about 100 px down, a bend to the right, one
/// back to the left, and out through the bottom edge.
QPainterPath bandCentreLine() {
    QPainterPath line(QPointF(-30, 104));
    line.cubicTo(QPointF(90, 88), QPointF(206, 150), QPointF(172, 262));
    line.cubicTo(QPointF(148, 340), QPointF(36, 344), QPointF(50, 440));
    line.cubicTo(QPointF(60, 512), QPointF(150, 540), QPointF(172, 640));
    return line;
}

struct BandPoint {
    QPointF at;
    double along; ///< 0 at the band's start, 1 at its end
};

std::vector<BandPoint> bandSamples(const QPainterPath& line) {
    std::vector<BandPoint> samples;
    for (int i = 0; i <= kBandSamples; ++i) {
        const double along = static_cast<double>(i) / kBandSamples;
        samples.push_back({line.pointAtPercent(along), along});
    }
    return samples;
}

/// Squared distance from p to the segment ab, and how far along ab the nearest point lies.
std::pair<double, double> distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double share = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    const QPointF nearest = a + share * ab;
    const QPointF gap = p - nearest;
    return {QPointF::dotProduct(gap, gap), share};
}

/// The band is widest in its middle and narrows towards both edges of the picture.
double bandWidthAt(double along) {
    return 0.55 + 0.45 * std::sin(std::numbers::pi * along);
}

/// Glow and core brightness (0..1) of one pixel.
std::pair<double, double> lightAt(QPointF p, const std::vector<BandPoint>& band) {
    double best = std::numeric_limits<double>::max();
    double along = 0;
    for (std::size_t i = 1; i < band.size(); ++i) {
        const auto [distanceSquared, share] = distanceToSegment(p, band[i - 1].at, band[i].at);
        if (distanceSquared < best) {
            best = distanceSquared;
            along = band[i - 1].along + share * (band[i].along - band[i - 1].along);
        }
    }
    const double width = bandWidthAt(along);
    const double glowRadius = kGlowRadius * width;
    const double coreRadius = kCoreRadius * width;
    return {kGlowStrength * std::exp(-best / (glowRadius * glowRadius)),
            std::exp(-best / (coreRadius * coreRadius))};
}

int mixChannel(int from, int to, double share) {
    return static_cast<int>(std::lround(from + (to - from) * share));
}

QRgb mix(QRgb from, QRgb to, double share) {
    return qRgb(mixChannel(qRed(from), qRed(to), share),
                mixChannel(qGreen(from), qGreen(to), share),
                mixChannel(qBlue(from), qBlue(to), share));
}

/// 1 well inside the light zone, easing down to 0 at its right edge.
double zoneFade(int x) {
    const double inside = std::clamp((kLightZoneWidth - x) / kZoneFadeWidth, 0.0, 1.0);
    return inside * inside * (3 - 2 * inside);
}

void paintBand(QImage& field) {
    const std::vector<BandPoint> band = bandSamples(bandCentreLine());
    for (int y = 0; y < field.height(); ++y) {
        for (int x = 0; x < kLightZoneWidth; ++x) {
            const auto [glow, core] = lightAt(QPointF(x + 0.5, y + 0.5), band);
            const QRgb warm = mix(kPlayfieldOrange, kWarmLight, glow * zoneFade(x));
            field.setPixel(x, y, mix(warm, qRgb(255, 255, 255), core));
        }
    }
}

/// Uniform numbers from the raw generator output, which is the same in every standard library.
class SparkleDice {
public:
    double between(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine()) / 4294967296.0);
    }

private:
    std::mt19937 engine{kSparkleSeed};
};

/// A four-pointed star with a soft halo.
void paintSparkle(QPainter& painter, QPointF centre, double size) {
    QRadialGradient halo(centre, size * 1.6);
    halo.setColorAt(0.0, QColor(255, 255, 255, 200));
    halo.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, size * 1.6, size * 1.6);

    const double ray = size * 2.6;
    const double waist = std::max(0.6, size * 0.22);
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -ray));
    star.lineTo(centre + QPointF(waist, -waist));
    star.lineTo(centre + QPointF(ray, 0));
    star.lineTo(centre + QPointF(waist, waist));
    star.lineTo(centre + QPointF(0, ray));
    star.lineTo(centre + QPointF(-waist, waist));
    star.lineTo(centre + QPointF(-ray, 0));
    star.lineTo(centre + QPointF(-waist, -waist));
    star.closeSubpath();
    painter.fillPath(star, QColor(255, 255, 255, 235));
}

/// A sparkle somewhere near the band, never beyond the light zone.
QPointF nearBand(SparkleDice& dice, const QPainterPath& line, double spread) {
    const QPointF on = line.pointAtPercent(dice.between(0.04, 0.96));
    const QPointF off(dice.between(-spread, spread), dice.between(-spread, spread));
    const QPointF at = on + off;
    return {std::clamp(at.x(), 6.0, kLightZoneWidth - 16.0), at.y()};
}

void paintSparkles(QImage& field) {
    const QPainterPath line = bandCentreLine();
    SparkleDice dice;
    QPainter painter(&field);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kGlints; ++i) {
        const QPointF at = nearBand(dice, line, 60.0);
        const double radius = dice.between(0.6, 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, static_cast<int>(dice.between(120, 230))));
        painter.drawEllipse(at, radius, radius);
    }
    for (int i = 0; i < kSparkles; ++i) {
        const QPointF at = nearBand(dice, line, 40.0);
        paintSparkle(painter, at, dice.between(1.5, 4.5));
    }
}

} // namespace

QImage makePlayfield() {
    QImage field(kPlayfieldSize, QImage::Format_RGB32);
    field.fill(kPlayfieldOrange);
    paintBand(field);
    paintSparkles(field);
    return field.convertToFormat(QImage::Format_RGB888);
}

} // namespace make_pictures
