// Makes the desktop icons from the ball picture: its fullest frame, keyed out, its edge taken
// back off the playfield orange it was smoothed onto, cropped to the ball and scaled to each size
// the desktop asks for, with a margin round it. A run writes the same bytes every time.
//     make_icons <pictures folder> <icons folder>

#include "media/image_list.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

/// The sizes of the hicolor theme that desktops and software centres look for.
constexpr std::array iconSizes{16, 32, 48, 64, 128, 256};
/// The ball fills this share of its icon, leaving a sixteenth of the side free all round, as
/// the icons beside it in a menu do.
constexpr qreal ballShare = 7.0 / 8.0;
/// The ball's edge was smoothed onto the playfield's orange: a pixel this near the transparent
/// surroundings may hold some of it.
constexpr int edgeDepth = 2;
/// A pixel this far further in holds the ball's own colour at that point of its rim.
constexpr int rimDepth = 3;
/// The orange the game's pictures were smoothed onto.
constexpr QRgb playfieldOrange = qRgb(255, 169, 4);

/// Frame `frame` of the entry with its transparent colour made transparent.
QImage keyedFrame(const vintor::ImageEntry& entry, int frame) {
    const int columns = entry.picture.width() / entry.frameWidth();
    QImage cut =
        entry.picture
            .copy((frame % columns) * entry.frameWidth(), (frame / columns) * entry.frameHeight(),
                  entry.frameWidth(), entry.frameHeight())
            .convertToFormat(QImage::Format_ARGB32);
    const QRgb key = entry.transparentColour | 0xff000000u;
    for (int y = 0; y < cut.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cut.scanLine(y));
        for (int x = 0; x < cut.width(); ++x) {
            if (row[x] == key) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return cut;
}

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) != 0;
        }
    }
    return count;
}

/// The ball at its largest: the frame that covers the most pixels (the burst rings cover less).
QImage fullestBall(const vintor::ImageEntry& ball) {
    QImage fullest;
    int most = -1;
    for (int frame = 0; frame < ball.frameCount(); ++frame) {
        QImage candidate = keyedFrame(ball, frame);
        if (const int covered = opaquePixels(candidate); covered > most) {
            most = covered;
            fullest = std::move(candidate);
        }
    }
    return fullest;
}

/// Whether a transparent pixel lies within `depth` pixels of (x, y).
bool nearTransparency(const QImage& image, int x, int y, int depth) {
    for (int dy = -depth; dy <= depth; ++dy) {
        for (int dx = -depth; dx <= depth; ++dx) {
            const QPoint near(x + dx, y + dy);
            if (!image.rect().contains(near) || qAlpha(image.pixel(near)) == 0) {
                return true;
            }
        }
    }
    return false;
}

/// How much of `rim` (rather than orange) the colour `edge` holds: its place on the line from
/// orange to the rim's colour, 0 to 1.
qreal coverage(QRgb edge, QRgb rim) {
    const std::array<qreal, 3> towardsRim{qreal(qRed(rim) - qRed(playfieldOrange)),
                                          qreal(qGreen(rim) - qGreen(playfieldOrange)),
                                          qreal(qBlue(rim) - qBlue(playfieldOrange))};
    const std::array<qreal, 3> towardsEdge{qreal(qRed(edge) - qRed(playfieldOrange)),
                                           qreal(qGreen(edge) - qGreen(playfieldOrange)),
                                           qreal(qBlue(edge) - qBlue(playfieldOrange))};
    qreal along = 0;
    qreal length = 0;
    for (std::size_t channel = 0; channel < towardsRim.size(); ++channel) {
        along += towardsEdge[channel] * towardsRim[channel];
        length += towardsRim[channel] * towardsRim[channel];
    }
    return length == 0 ? 1 : std::clamp(along / length, 0.0, 1.0);
}

/// The ball with its smoothed edge made of the rim's own colour and partly transparent instead
/// of mixed with orange, which shows as a yellow halo on any other background.
QImage withoutOrangeEdge(const QImage& ball) {
    QImage clean = ball;
    const QPointF centre = QRectF(ball.rect()).center();
    for (int y = 0; y < ball.height(); ++y) {
        for (int x = 0; x < ball.width(); ++x) {
            const QRgb edge = ball.pixel(x, y);
            if (qAlpha(edge) == 0 || !nearTransparency(ball, x, y, edgeDepth)) {
                continue;
            }
            const QPointF inwards = centre - QPointF(x, y);
            const qreal distance = std::hypot(inwards.x(), inwards.y());
            const QPoint rimAt = distance == 0
                                     ? QPoint(x, y)
                                     : (QPointF(x, y) + inwards * rimDepth / distance).toPoint();
            const QRgb rim = ball.pixel(rimAt);
            const int alpha = qRound(255 * coverage(edge, rim));
            clean.setPixel(x, y, qRgba(qRed(rim), qGreen(rim), qBlue(rim), alpha));
        }
    }
    return clean;
}

/// The ball centred on a transparent square of `size` pixels, with the margin round it. Scaled
/// with premultiplied alpha, so the transparent surroundings do not darken the edge.
QImage icon(const QImage& ball, int size) {
    const int side = qRound(size * ballShare);
    const QImage scaled = ball.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    return square.convertToFormat(QImage::Format_ARGB32);
}

/// The smallest square around the opaque pixels, centred on them.
QImage croppedSquare(const QImage& image) {
    QRect opaque;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                opaque |= QRect(x, y, 1, 1);
            }
        }
    }
    const int side = std::max(opaque.width(), opaque.height());
    QRect square(0, 0, side, side);
    square.moveCenter(opaque.center());
    return image.copy(square);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <pictures folder> <icons folder>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "make_icons: cannot make %s\n", argv[2]);
        return 1;
    }
    const vintor::ImageList pictures(QString::fromLocal8Bit(argv[1]));
    const QImage ball = croppedSquare(withoutOrangeEdge(fullestBall(pictures.entryByName("shar"))));
    for (int size : iconSizes) {
        const QString file = QStringLiteral("%1/vintor-%2.png").arg(output).arg(size);
        if (!icon(ball, size).save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
