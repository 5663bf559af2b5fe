// The sprites drawn into the page's frame from the pictures the page decoded.

#include "web/sprite_painter.h"

#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

constexpr std::uint32_t backgroundColour = 0xff102030u;
constexpr std::uint32_t ballColour = 0xffc04020u;
/// The ball's key: black is left out where a ball is drawn.
constexpr std::uint32_t ballKey = 0xff000000u;

std::vector<std::uint32_t> filled(const Picture& picture, std::uint32_t colour) {
    const int columns = picture.frameCount;
    return std::vector<std::uint32_t>(
        static_cast<std::size_t>(picture.frameWidth) * columns * picture.frameHeight, colour);
}

std::uint32_t at(const SpritePainter& painter, int x, int y) {
    return painter.pixels()[static_cast<std::size_t>(y) * playfieldWidth + x];
}

// Catches a ball drawn with its key colour, which would paint black squares over the field,
// or a frame taken from the wrong place in the picture.
TEST(SpritePainter, drawsTheFrameAskedForColourKeyed) {
    SpritePainter painter;
    const std::vector<std::uint32_t> background = filled(pictures::background, backgroundColour);
    ASSERT_TRUE(painter.setPicture(pictures::background.index, 800, 600, background.data()));
    // Frame 1 of the ball is keyed except for its top-left pixel; every other frame is plain.
    std::vector<std::uint32_t> ball = filled(pictures::ball, ballColour);
    const int width = pictures::ball.frameWidth * pictures::ball.frameCount;
    for (int y = 0; y < pictures::ball.frameHeight; ++y) {
        for (int x = 1; x < pictures::ball.frameWidth; ++x) {
            ball[static_cast<std::size_t>(y) * width + pictures::ball.frameWidth + x] = ballKey;
        }
    }
    ASSERT_TRUE(
        painter.setPicture(pictures::ball.index, width, pictures::ball.frameHeight, ball.data()));
    painter.drawFrame(pictures::background.index, 0, 0, 0);
    painter.drawFrame(pictures::ball.index, 1, 100, 200);
    EXPECT_EQ(at(painter, 100, 200), ballColour);
    EXPECT_EQ(at(painter, 101, 200), backgroundColour);
    EXPECT_EQ(at(painter, 150, 250), backgroundColour);
}

// Catches a frame partly off the field written outside the frame's pixels.
TEST(SpritePainter, clipsAFramePartlyOffTheField) {
    SpritePainter painter;
    const std::vector<std::uint32_t> ball = filled(pictures::ball, ballColour);
    ASSERT_TRUE(painter.setPicture(pictures::ball.index,
                                   pictures::ball.frameWidth * pictures::ball.frameCount,
                                   pictures::ball.frameHeight, ball.data()));
    painter.drawFrame(pictures::ball.index, 0, -50, playfieldHeight - 40);
    EXPECT_EQ(at(painter, 0, playfieldHeight - 1), ballColour);
    EXPECT_EQ(at(painter, 47, playfieldHeight - 40), ballColour);
    EXPECT_NE(at(painter, 48, playfieldHeight - 40), ballColour);
}

// Catches a picture of the wrong size taken, which would draw frames from outside its pixels.
TEST(SpritePainter, refusesAPictureOfTheWrongSize) {
    SpritePainter painter;
    const std::vector<std::uint32_t> pixels(100 * 98, ballColour);
    EXPECT_FALSE(painter.setPicture(pictures::ball.index, 100, 98, pixels.data()));
    EXPECT_FALSE(painter.setPicture(pictures::count, 100, 98, pixels.data()));
}

} // namespace
} // namespace vintor
