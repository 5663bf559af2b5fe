// Makes the desktop icons from the ball picture: its fullest frame, keyed out, cropped to the
// ball and scaled to each size the desktop asks for. A run writes the same bytes every time.
//     make_icons <pictures folder> <icons folder>

#include "media/image_list.h"

#include <QDir>
#include <QImage>
#include <array>
#include <cstdio>

namespace {

/// The sizes of the hicolor theme that desktops and software centres look for.
constexpr std::array iconSizes{16, 32, 48, 64, 128, 256};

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
    const QImage ball = croppedSquare(fullestBall(pictures.entryByName("shar")));
    for (int size : iconSizes) {
        const QString file = QStringLiteral("%1/vintor-%2.png").arg(output).arg(size);
        if (!ball.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
