#include "frame/frame_target.h"
#include "media/image_list.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace vintor {
namespace {

constexpr int surfaceWidth = 800;
constexpr int surfaceHeight = 600;
/// A colour no picture uses for its key, so keyed pixels show as untouched.
constexpr QRgb untouched = qRgb(1, 2, 3);

class ImageListDraw : public testing::Test {
protected:
    ImageListDraw() : surface(surfaceWidth, surfaceHeight, QImage::Format_RGB32) {
        surface.fill(untouched);
    }

    /// What the surface must hold after drawing `frame` of `entry` at (x, y), worked out pixel
    /// by pixel from the stored picture.
    QImage expectedAfterDraw(const ImageEntry& entry, int frame, int x, int y) const {
        QImage expected = surface.copy();
        const QImage source = entry.picture.convertToFormat(QImage::Format_RGB32);
        const int columns = entry.picture.width() / entry.frameWidth();
        const int originX = entry.frameWidth() * (frame % columns);
        const int originY = entry.frameHeight() * (frame / columns);
        for (int row = 0; row < entry.frameHeight(); ++row) {
            for (int column = 0; column < entry.frameWidth(); ++column) {
                const QPoint target(x + column, y + row);
                if (!expected.rect().contains(target)) {
                    continue;
                }
                const QRgb pixel = source.pixel(originX + column, originY + row);
                if (entry.transparent && qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) ==
                                             (entry.transparentColour | 0xff000000u)) {
                    continue;
                }
                expected.setPixel(target, pixel);
            }
        }
        return expected;
    }

    ImageList list;
    QImage surface;
};

struct UnchangedCase {
    const char* name;
    int frame;
};

// Catches a keyed picture leaking its key colour, or a frame number past the end reading beyond
// the strip.
TEST_F(ImageListDraw, FramesWithNothingToShowLeaveTheSurfaceAsItWas) {
    const UnchangedCase cases[] = {
        {"bullet", 0}, {"shar", 0},    {"shar", 1},  {"shar", 24},
        {"shar", -1},  {"result5", 1}, {"life", 22}, {"fon", 1},
    };
    for (const UnchangedCase& c : cases) {
        const QImage before = surface.copy();
        list.draw(list.entryByName(c.name), surface, 300, 200, c.frame);
        EXPECT_EQ(surface, before) << c.name << " frame " << c.frame;
    }
}

// Catches keying that compares loosely, or misses the key colour in the converted picture: every
// picture drawn at the top left must leave exactly its key pixels untouched.
TEST_F(ImageListDraw, EveryEntryCopiesAllButItsKeyColourExactly) {
    for (int index = 0; index < list.count(); ++index) {
        const ImageEntry& entry = list.entryAt(index);
        for (int frame : {0, entry.frameCount() - 1}) {
            surface.fill(untouched);
            const QImage expected = expectedAfterDraw(entry, frame, 0, 0);
            list.draw(entry, surface, 0, 0, frame);
            EXPECT_EQ(surface, expected) << entry.name.toStdString() << " frame " << frame;
        }
    }
}

// Catches a popup drawn with its yellow surround: only the green digit may appear.
TEST_F(ImageListDraw, Result5DrawsItsDigitWithoutAnyYellow) {
    list.draw(list.entryByName("result5"), surface, 100, 100, 0);
    int drawn = 0;
    for (int y = 100; y < 198; ++y) {
        for (int x = 100; x < 198; ++x) {
            const QRgb pixel = surface.pixel(x, y);
            EXPECT_NE(pixel, qRgb(255, 255, 0)) << x << "," << y;
            drawn += pixel != untouched;
        }
    }
    EXPECT_GT(drawn, 0);
}

struct ClipCase {
    int x;
    int y;
};

// Catches clipping that is wrong on one side: the cut must take the same columns and rows off
// the frame as fall outside the surface, at each edge and corner.
TEST_F(ImageListDraw, FramesPartlyOutsideTheSurfaceAreCutOnEverySide) {
    const ImageEntry& ball = list.entryByName("shar");
    constexpr int fullBall = 21;
    const ClipCase cases[] = {
        {750, 550}, {-40, 0},   {0, -40}, {760, 100}, {100, 560},
        {-97, -97}, {799, 599}, {800, 0}, {-98, 0},   {0, 600},
    };
    for (const ClipCase& c : cases) {
        surface.fill(untouched);
        const QImage expected = expectedAfterDraw(ball, fullBall, c.x, c.y);
        list.draw(ball, surface, c.x, c.y, fullBall);
        EXPECT_EQ(surface, expected) << "at " << c.x << "," << c.y;
    }
}

// Catches a clip that lets pixels through outside it or cuts any inside it: every frame of
// every entry, drawn through a clip across it.
TEST_F(ImageListDraw, AClipKeepsExactlyThePixelsInsideIt) {
    constexpr QPoint at{100, 100};
    const QRect clip(130, 90, 25, 120);
    for (int index = 0; index < list.count(); ++index) {
        const ImageEntry& entry = list.entryAt(index);
        for (int frame = 0; frame < entry.frameCount(); ++frame) {
            surface.fill(untouched);
            const QImage whole = expectedAfterDraw(entry, frame, at.x(), at.y());
            list.draw(entry, surface, at.x(), at.y(), frame, clip);
            QImage expected(surface.size(), surface.format());
            expected.fill(untouched);
            for (int y = clip.top(); y <= clip.bottom(); ++y) {
                for (int x = clip.left(); x <= clip.right(); ++x) {
                    expected.setPixel(x, y, whole.pixel(x, y));
                }
            }
            EXPECT_EQ(surface, expected) << entry.name.toStdString() << " frame " << frame;
        }
    }
}

// Catches the cut taking columns from the wrong side: at (750, 550) the frame's top-left
// 50 x 50 lands in the surface's bottom-right corner and nothing else changes.
TEST_F(ImageListDraw, TheBottomRightCornerShowsTheFramesTopLeft) {
    const ImageEntry& ball = list.entryByName("shar");
    list.draw(ball, surface, 750, 550, 21);
    const QImage frame =
        ball.picture.copy(21 * 98, 0, 98, 98).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < surfaceHeight; ++y) {
        for (int x = 0; x < surfaceWidth; ++x) {
            const bool inCorner = x >= 750 && y >= 550;
            const QRgb source = inCorner ? frame.pixel(x - 750, y - 550) : 0;
            const QRgb expected = inCorner && source != qRgb(0, 0, 0) ? source : untouched;
            ASSERT_EQ(surface.pixel(x, y), expected) << x << "," << y;
        }
    }
}

struct TargetCase {
    const char* what;
    /// In bands from top to bottom, as the frame composer hands them.
    std::vector<Rect> area;
};

// Catches a target that draws outside its area, or that skips the parts of its area which touch
// only a picture's first or last row.
TEST_F(ImageListDraw, AFrameTargetDrawsExactlyItsArea) {
    // The background is opaque in every row, so each row it draws shows.
    const ImageEntry& background = list.entryByName("Fon");
    const Rect firstRow{0, 0, surfaceWidth, 1};
    const Rect lastRow{0, surfaceHeight - 1, surfaceWidth, 1};
    const TargetCase cases[] = {
        {"the first row", {firstRow}},
        {"the last row", {lastRow}},
        {"the first and last rows", {firstRow, lastRow}},
        {"two boxes", {{120, 90, 40, 30}, {140, 190, 20, 30}}},
    };
    for (const TargetCase& c : cases) {
        QImage drawn(surfaceWidth, surfaceHeight, QImage::Format_RGB32);
        drawn.fill(untouched);
        FrameTarget(pixelRowsOf(drawn), c.area)
            .drawPicture(list.pictureSet(), background.index, 0, 0, 0);

        const QImage whole = background.picture.convertToFormat(QImage::Format_RGB32);
        QImage expected(drawn.size(), drawn.format());
        expected.fill(untouched);
        for (const Rect& part : c.area) {
            for (int y = part.top; y < part.bottom(); ++y) {
                for (int x = part.left; x < part.right(); ++x) {
                    expected.setPixel(x, y, whole.pixel(x, y));
                }
            }
        }
        EXPECT_EQ(drawn, expected) << c.what;
    }
}

// Catches an opaque entry keyed by accident: the background covers every pixel, orange included.
TEST_F(ImageListDraw, TheOpaqueBackgroundOverwritesTheWholeSurface) {
    const ImageEntry& background = list.entryByName("fon");
    list.draw(background, surface, 0, 0, 0);
    EXPECT_EQ(surface, background.picture.convertToFormat(QImage::Format_RGB32));
}

/// The smallest rectangle holding every pixel where `after` differs from `before`.
QRect changedBounds(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

// Catches a shown area that leaves out a pixel the frame draws (the screen would keep a stale
// pixel there) or holds a row or column where the frame shows nothing: every frame of every
// entry, and frames out of range, which show nothing.
TEST_F(ImageListDraw, AFramesShownAreaIsTheBoundsOfThePixelsItDraws) {
    constexpr QPoint at{100, 50};
    for (int index = 0; index < list.count(); ++index) {
        const ImageEntry& entry = list.entryAt(index);
        for (int frame = -1; frame <= entry.frameCount(); ++frame) {
            surface.fill(untouched);
            const QImage before = surface.copy();
            list.draw(entry, surface, at.x(), at.y(), frame);
            EXPECT_EQ(list.shownArea(entry, frame).translated(at).intersected(surface.rect()),
                      changedBounds(before, surface))
                << entry.name.toStdString() << " frame " << frame;
        }
    }
}

struct NameCase {
    const char* asked;
    int index;
};

// Catches a case-sensitive lookup: the game asks for "fon" and the entry is "Fon".
TEST(ImageListLookup, NamesAreFoundWhateverTheirLetterCase) {
    const ImageList list;
    const NameCase cases[] = {{"fon", 0},  {"FON", 0},           {"SHAR", 2},   {"result1", 4},
                              {"Life", 7}, {"zvukSelectOn", 13}, {"about3", 16}};
    for (const NameCase& c : cases) {
        EXPECT_EQ(list.entryByName(c.asked).index, c.index) << c.asked;
    }
}

// Catches a lookup failure that names the wrong thing or none.
TEST(ImageListLookup, AnUnknownNameIsAnErrorNamingIt) {
    const ImageList list;
    try {
        list.entryByName("ball");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Image 'ball' not found");
    }
}

struct LayoutCase {
    const char* name;
    int frameWidth;
    int frameHeight;
    int frames;
    bool transparent;
    QRgb key;
};

constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb yellow = qRgb(255, 255, 0);
constexpr QRgb turquoise = qRgb(13, 219, 219);
constexpr QRgb aboutOrange = qRgb(255, 128, 64);

// Catches a wrong frame layout, which would change the animations' lengths and the hit grades,
// and a wrong transparent colour, which would draw a box around the picture or cut holes in it.
TEST(ImageListLookup, FramesAreCutAndKeyedAsLaidOut) {
    const ImageList list;
    const LayoutCase cases[] = {
        {"fon", 800, 600, 1, false, 0},
        {"bullet", 7, 7, 1, true, yellow},
        {"shar", 98, 98, 24, true, black},
        {"sharhit", 98, 98, 11, true, yellow},
        {"result3", 98, 98, 1, true, yellow},
        {"life", 70, 57, 22, true, black},
        {"miss", 98, 98, 1, true, turquoise},
        {"lifes", 20, 16, 1, true, turquoise},
        {"zvukon", 50, 30, 1, true, yellow},
        {"about1", 600, 250, 1, true, aboutOrange},
        {"about2", 600, 250, 1, true, aboutOrange},
        {"about3", 600, 250, 1, true, aboutOrange},
    };
    for (const LayoutCase& c : cases) {
        const ImageEntry& entry = list.entryByName(c.name);
        EXPECT_EQ(entry.frameWidth(), c.frameWidth) << c.name;
        EXPECT_EQ(entry.frameHeight(), c.frameHeight) << c.name;
        EXPECT_EQ(entry.frameCount(), c.frames) << c.name;
        EXPECT_EQ(entry.transparent, c.transparent) << c.name;
        if (c.transparent) {
            EXPECT_EQ(entry.transparentColour | 0xff000000u, c.key) << c.name;
        }
    }
    EXPECT_EQ(list.count(), 17);
}

struct SlotCase {
    int slot;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

/// The four bytes of a palette slot in memory order.
std::array<std::uint8_t, 4> slotBytes(std::uint32_t slot) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &slot, bytes.size());
    return bytes;
}

// Catches fixed colours in the wrong slots or byte order, and 24-bit pictures leaking colours
// into the free slots.
TEST(ImageListPalette, HoldsTheSixteenFixedColoursAndBlackElsewhere) {
    const auto palette = ImageList().buildPalette();
    const SlotCase fixed[] = {
        {0, 0, 0, 0},         {1, 128, 0, 0},     {2, 0, 128, 0},     {3, 128, 128, 0},
        {4, 0, 0, 128},       {5, 128, 0, 128},   {6, 0, 128, 128},   {7, 192, 192, 192},
        {248, 128, 128, 128}, {249, 255, 0, 0},   {250, 0, 255, 0},   {251, 255, 255, 0},
        {252, 0, 0, 255},     {253, 255, 0, 255}, {254, 0, 255, 255}, {255, 255, 255, 255},
    };
    for (const SlotCase& c : fixed) {
        const std::array<std::uint8_t, 4> expected{c.blue, c.green, c.red, 0};
        EXPECT_EQ(slotBytes(palette[static_cast<std::size_t>(c.slot)]), expected)
            << "slot " << c.slot;
    }
    for (int slot = 8; slot < 248; ++slot) {
        EXPECT_EQ(palette[static_cast<std::size_t>(slot)], 0u) << "slot " << slot;
    }
}

} // namespace
} // namespace vintor
