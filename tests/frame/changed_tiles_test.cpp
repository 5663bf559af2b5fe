#include "frame/changed_tiles.h"

#include <QRegion>
#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

constexpr int tile = ChangedTiles::tileSize;
const QRect field(0, 0, FrameBuffer::width, FrameBuffer::height);

/// `rect` widened to whole tiles, worked out with the region's own arithmetic.
QRegion inTiles(const QRect& rect) {
    QRegion tiles;
    for (int y = 0; y < field.height(); y += tile) {
        for (int x = 0; x < field.width(); x += tile) {
            if (QRect(x, y, tile, tile).intersects(rect)) {
                tiles += QRect(x, y, tile, tile);
            }
        }
    }
    return tiles.intersected(field);
}

struct TilesCase {
    const char* what;
    std::vector<QRect> changed;
};

/// The area as a region keeps it, from its rectangles as they are; and how many pixels they hold
/// counted one by one, so that a pixel in two of them counts twice.
struct AreaAsMade {
    QRegion region;
    long long pixels = 0;
};

AreaAsMade asMade(const std::vector<Rect>& area) {
    AreaAsMade made;
    std::vector<QRect> rects;
    for (const Rect& part : area) {
        rects.emplace_back(part.left, part.top, part.width, part.height);
        made.pixels += static_cast<long long>(part.width) * part.height;
    }
    made.region.setRects(rects.data(), static_cast<int>(rects.size()));
    return made;
}

long long pixelsOf(const QRegion& region) {
    long long pixels = 0;
    for (const QRect& rect : region) {
        pixels += static_cast<long long>(rect.width()) * rect.height();
    }
    return pixels;
}

// Catches a tile left out at any edge of a change, a bottom row that spills past the field, and
// rectangles out of the banded form a region keeps (it would then not equal the same area made
// by uniting) or overlapping, so that a part is drawn twice.
TEST(ChangedTiles, MakeTheRegionOfTheWholeTilesTouched) {
    const TilesCase cases[] = {
        {"nothing", {}},
        {"one pixel", {QRect(17, 33, 1, 1)}},
        {"a ball across tile edges", {QRect(200, 200, 98, 98)}},
        {"two balls side by side", {QRect(10, 10, 98, 98), QRect(108, 40, 98, 98)}},
        {"the same band twice over", {QRect(0, 0, 50, 40), QRect(300, 0, 50, 40)}},
        {"a staircase", {QRect(0, 0, 40, 40), QRect(30, 30, 40, 40), QRect(60, 60, 40, 40)}},
        {"the bottom right corner", {QRect(790, 590, 10, 10)}},
        {"a last column alone in the next tile", {QRect(10, 40, 7, 1)}},
        {"a last row alone in the next tile", {QRect(40, 10, 1, 7)}},
        {"the whole field", {field}},
        {"a grid of balls",
         [] {
             std::vector<QRect> balls;
             for (int i = 0; i < 60; ++i) {
                 balls.emplace_back(20 + i % 10 * 70, 10 + i / 10 * 64, 98, 98);
             }
             return balls;
         }()},
    };
    for (const TilesCase& c : cases) {
        ChangedTiles tiles;
        QRegion expected;
        for (const QRect& rect : c.changed) {
            tiles.add({rect.x(), rect.y(), rect.width(), rect.height()});
            expected += inTiles(rect);
        }
        const AreaAsMade made = asMade(tiles.area());
        EXPECT_EQ(made.region, expected) << c.what;
        EXPECT_EQ(made.pixels, pixelsOf(expected)) << c.what;
    }
}

} // namespace
} // namespace vintor
