// Checks the committed pictures against what the image list and the colour-keyed drawing rely on.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace {

/// Colour keys of the keyed pictures.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kTurquoise = qRgb(13, 219, 219);
constexpr QRgb kAboutOrange = qRgb(255, 128, 64);

struct PictureEntry {
    const char* name;
    int width;
    int height;
    int frameWidth;
    int frameHeight;
    int frames;
    bool transparent;
    QRgb key;
    bool centred; ///< content centred in every frame (balls, bonus, popups)
};

constexpr std::array<PictureEntry, 17> kPictures = {{
    {"fon", 800, 600, 800, 600, 1, false, 0, false},
    {"bullet", 7, 7, 7, 7, 1, true, kYellow, false},
    {"shar", 2352, 98, 98, 98, 24, true, kBlack, true},
    {"sharhit", 1078, 98, 98, 98, 11, true, kYellow, true},
    {"result1", 98, 98, 98, 98, 1, true, kYellow, true},
    {"result3", 98, 98, 98, 98, 1, true, kYellow, true},
    {"result5", 98, 98, 98, 98, 1, true, kYellow, true},
    {"life", 1540, 57, 70, 57, 22, true, kBlack, true},
    {"miss", 98, 98, 98, 98, 1, true, kTurquoise, true},
    {"lifes", 20, 16, 20, 16, 1, true, kTurquoise, false},
    {"zvukoff", 50, 30, 50, 30, 1, true, kYellow, false},
    {"zvukon", 50, 30, 50, 30, 1, true, kYellow, false},
    {"zvukselectoff", 50, 30, 50, 30, 1, true, kYellow, false},
    {"zvukselecton", 50, 30, 50, 30, 1, true, kYellow, false},
    {"about1", 600, 250, 600, 250, 1, true, kAboutOrange, false},
    {"about2", 600, 250, 600, 250, 1, true, kAboutOrange, false},
    {"about3", 600, 250, 600, 250, 1, true, kAboutOrange, false},
}};

/// Frames that must show nothing at all: a new ball's first two, and the invisible shot.
constexpr std::array<std::pair<const char*, int>, 3> kEmptyFrames = {
    {{"shar", 0}, {"shar", 1}, {"bullet", 0}}};

/// A pixel this close to the key in every channel, yet not the key, would show as a halo.
constexpr int kNearKeyTolerance = 16;

QString picturePath(const PictureEntry& entry) {
    return QStringLiteral(VINTOR_PICTURES_DIR "/") + QString::fromLatin1(entry.name) + ".png";
}

QImage loadPicture(const PictureEntry& entry) {
    QImage picture(picturePath(entry));
    EXPECT_FALSE(picture.isNull()) << entry.name;
    return picture;
}

const PictureEntry& entryNamed(const char* name) {
    return *std::find_if(kPictures.begin(), kPictures.end(), [name](const PictureEntry& entry) {
        return QByteArray(entry.name) == name;
    });
}

bool isKey(QRgb pixel, const PictureEntry& entry) {
    return (pixel | 0xff000000u) == entry.key;
}

QRect frameRect(const PictureEntry& entry, int frame) {
    return {frame * entry.frameWidth, 0, entry.frameWidth, entry.frameHeight};
}

/// Bounding box of the pixels that are drawn, in frame coordinates.
QRect contentBounds(const QImage& picture, const PictureEntry& entry, int frame) {
    const QRect area = frameRect(entry, frame);
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isKey(picture.pixel(x, y), entry)) {
                bounds |= QRect(x - area.left(), y, 1, 1);
            }
        }
    }
    return bounds;
}

bool sameAt565(QRgb a, QRgb b) {
    return qRed(a) >> 3 == qRed(b) >> 3 && qGreen(a) >> 2 == qGreen(b) >> 2 &&
           qBlue(a) >> 3 == qBlue(b) >> 3;
}

bool sameAt555(QRgb a, QRgb b) {
    return qRed(a) >> 3 == qRed(b) >> 3 && qGreen(a) >> 3 == qGreen(b) >> 3 &&
           qBlue(a) >> 3 == qBlue(b) >> 3;
}

bool nearKey(QRgb pixel, QRgb key) {
    return std::abs(qRed(pixel) - qRed(key)) <= kNearKeyTolerance &&
           std::abs(qGreen(pixel) - qGreen(key)) <= kNearKeyTolerance &&
           std::abs(qBlue(pixel) - qBlue(key)) <= kNearKeyTolerance;
}

/// What a ball frame measures across: 10 px at frame 2 growing 5 px a frame to 95 px at frame 19,
/// then 97 px, and the full 98 px for the last full ball and both rings.
int expectedBallDiameter(int frame) {
    constexpr int kLastGrowingFrame = 19;
    if (frame <= kLastGrowingFrame) {
        return 10 + 5 * (frame - 2);
    }
    return frame == kLastGrowingFrame + 1 ? 97 : 98;
}

} // namespace

// Catches a picture redrawn at another size or cut into a different number of frames, which
// would shift every sprite's box and animation.
TEST(PictureAssets, PicturesHaveTheirSizeAndFrameLayout) {
    for (const PictureEntry& entry : kPictures) {
        const QImage picture = loadPicture(entry);
        EXPECT_EQ(picture.size(), QSize(entry.width, entry.height)) << entry.name;
        EXPECT_EQ(entry.width % entry.frameWidth, 0) << entry.name;
        EXPECT_EQ(entry.height, entry.frameHeight) << entry.name;
        EXPECT_EQ(entry.width / entry.frameWidth, entry.frames) << entry.name;
    }
}

// Catches a picture saved with alpha, a palette or 16-bit channels instead of plain 24-bit RGB.
TEST(PictureAssets, PicturesAreStoredAsEightBitRgbWithoutAlpha) {
    constexpr int kBitDepthOffset = 24; // in the PNG header chunk, after signature and sizes
    constexpr int kColourTypeOffset = 25;
    constexpr char kTrueColour = 2; // PNG colour type: RGB, no alpha
    for (const PictureEntry& entry : kPictures) {
        QFile file(picturePath(entry));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.name;
        const QByteArray head = file.read(kColourTypeOffset + 1);
        ASSERT_EQ(head.size(), kColourTypeOffset + 1) << entry.name;
        EXPECT_EQ(head.mid(12, 4), QByteArray("IHDR")) << entry.name;
        EXPECT_EQ(head[kBitDepthOffset], 8) << entry.name;
        EXPECT_EQ(head[kColourTypeOffset], kTrueColour) << entry.name;
        EXPECT_FALSE(loadPicture(entry).hasAlphaChannel()) << entry.name;
    }
}

// Catches a frame whose background does not reach its corners in the key colour, which would
// draw a coloured box around the sprite.
TEST(PictureAssets, EveryFrameCornerIsTheKey) {
    for (const PictureEntry& entry : kPictures) {
        if (!entry.transparent) {
            continue;
        }
        const QImage picture = loadPicture(entry);
        for (int frame = 0; frame < entry.frames; ++frame) {
            const QRect area = frameRect(entry, frame);
            for (const QPoint corner :
                 {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
                EXPECT_TRUE(isKey(picture.pixel(corner), entry))
                    << entry.name << " frame " << frame << " at " << corner.x() << ","
                    << corner.y();
            }
        }
    }
}

// Catches an antialiased fringe that fades into the background: pixels almost, but not exactly,
// the key colour survive the keying and leave a halo around the content.
TEST(PictureAssets, BackgroundIsExactlyTheKeyWithNoNearMisses) {
    for (const PictureEntry& entry : kPictures) {
        if (!entry.transparent) {
            continue;
        }
        const QImage picture = loadPicture(entry);
        int nearMisses = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                nearMisses += !isKey(pixel, entry) && nearKey(pixel, entry.key);
            }
        }
        EXPECT_EQ(nearMisses, 0) << entry.name;
    }
}

// Catches content that sits off-centre: a popup placed at a ball's corner would then not mark the
// ball's middle, and a ball would seem to wobble as it grows.
TEST(PictureAssets, ContentIsCentredInEveryFrame) {
    for (const PictureEntry& entry : kPictures) {
        if (!entry.centred) {
            continue;
        }
        const QImage picture = loadPicture(entry);
        for (int frame = 0; frame < entry.frames; ++frame) {
            const QRect bounds = contentBounds(picture, entry, frame);
            const bool meantEmpty =
                std::find(kEmptyFrames.begin(), kEmptyFrames.end(),
                          std::pair<const char*, int>(entry.name, frame)) != kEmptyFrames.end();
            if (meantEmpty) {
                continue;
            }
            ASSERT_FALSE(bounds.isEmpty()) << entry.name << " frame " << frame;
            // Twice the offset of the content's centre from the frame's centre, in pixels.
            EXPECT_LE(std::abs(bounds.left() + bounds.right() - (entry.frameWidth - 1)), 2)
                << entry.name << " frame " << frame;
            EXPECT_LE(std::abs(bounds.top() + bounds.bottom() - (entry.frameHeight - 1)), 2)
                << entry.name << " frame " << frame;
        }
    }
}

// Catches a visible first ball frame (an overlapping new ball must be removable unseen) and a
// visible shot.
TEST(PictureAssets, EmptyFramesHoldOnlyTheKey) {
    for (const auto& [name, frame] : kEmptyFrames) {
        const PictureEntry& entry = entryNamed(name);
        EXPECT_TRUE(contentBounds(loadPicture(entry), entry, frame).isEmpty())
            << name << " frame " << frame;
    }
}

// Catches content that vanishes on a 16-bit display, where the key is compared after the
// colours have been reduced to 5-6-5 or 5-5-5.
TEST(PictureAssets, NoContentPixelTurnsIntoTheKeyAtSixteenBits) {
    for (const PictureEntry& entry : kPictures) {
        if (!entry.transparent) {
            continue;
        }
        const QImage picture = loadPicture(entry);
        int vanishing = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                vanishing += !isKey(pixel, entry) &&
                             (sameAt565(pixel, entry.key) || sameAt555(pixel, entry.key));
            }
        }
        EXPECT_EQ(vanishing, 0) << entry.name;
    }
}

// Catches a ball animation whose sizes drift: the player reads the value of a hit from the
// ball's size (up to 55 px five points, 60-80 px three, from 85 px one).
TEST(PictureAssets, BallFramesShowTheDiameterOfTheirFrame) {
    const PictureEntry& ball = entryNamed("shar");
    const QImage picture = loadPicture(ball);
    for (int frame = 2; frame < 24; ++frame) {
        const QRect bounds = contentBounds(picture, ball, frame);
        const int expected = expectedBallDiameter(frame);
        EXPECT_NEAR(bounds.width(), expected, 1) << "frame " << frame;
        EXPECT_NEAR(bounds.height(), expected, 1) << "frame " << frame;
    }
    // The burst frames are rings: their middle is empty.
    for (int frame = 22; frame < 24; ++frame) {
        EXPECT_TRUE(isKey(picture.pixel(frameRect(ball, frame).center()), ball)) << frame;
    }
}

// Catches the loudspeaker's straight edges left half covered: smoothed towards the playfield
// orange, such a pixel column shows as a brown line between the magnet and the cone. (A lone
// pixel of that shade is a diagonal edge's smoothing, which belongs there.)
TEST(PictureAssets, SoundIconsHaveNoHalfBlendedEdgeLine) {
    struct Case {
        const char* name;
        QRgb halfBlend; ///< the ink half over the playfield orange (255, 169, 4)
    };
    const Case cases[] = {{"zvukoff", qRgb(127, 84, 2)},
                          {"zvukon", qRgb(127, 84, 2)},
                          {"zvukselectoff", qRgb(255, 84, 2)},
                          {"zvukselecton", qRgb(255, 84, 2)}};
    for (const Case& c : cases) {
        const QImage picture = loadPicture(entryNamed(c.name));
        const auto halfBlended = [&](int x, int y) {
            return (picture.pixel(x, y) | 0xff000000u) == c.halfBlend;
        };
        int lineParts = 0;
        for (int y = 1; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                lineParts += halfBlended(x, y) && halfBlended(x, y - 1);
            }
        }
        EXPECT_EQ(lineParts, 0) << c.name;
    }
}
