#include "frame/frame_buffer.h"
#include "frame/picture_set.h"
#include "game/assets.h"

#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

constexpr Pixel blue = rgb(0, 0, 255);
/// What the frame holds before anything is drawn over it; no picture here uses it.
constexpr Pixel untouched = rgb(1, 2, 3);

/// The pixel of a made-up picture at (x, y): its key colour on a checkerboard, blue elsewhere,
/// with the alpha a decoder may leave on either, which must change nothing.
Pixel madeUpPixel(int index, int x, int y) {
    const bool keyCell = (x + y) % 2 == 0;
    const Pixel colour = keyCell ? PictureSet::keyColour(index) : blue;
    const Pixel alpha = (x % 3 == 0) ? 0x00000000u : opaque;
    return (colour & 0x00FFFFFFu) | alpha;
}

/// Every picture of the list at its listed size, made up as above.
std::vector<DecodedPicture> madeUpPictures() {
    std::vector<DecodedPicture> decoded;
    for (const Picture& picture : pictures::all) {
        DecodedPicture made{picture.frameWidth * picture.frameCount, picture.frameHeight, {}};
        for (int y = 0; y < made.height; ++y) {
            for (int x = 0; x < made.width; ++x) {
                made.pixels.push_back(madeUpPixel(picture.index, x, y));
            }
        }
        decoded.push_back(std::move(made));
    }
    return decoded;
}

/// The frame filled with `untouched`.
FrameBuffer untouchedFrame() {
    FrameBuffer frame;
    const PixelRows rows = frame.rows();
    for (int y = 0; y < rows.height; ++y) {
        std::fill_n(rows.row(y), rows.width, untouched);
    }
    return frame;
}

/// What the frame must hold after frame `frame` of `picture` is drawn at (x, y), worked out
/// pixel by pixel.
FrameBuffer expectedAfterDraw(const Picture& picture, int frame, int x, int y) {
    FrameBuffer expected = untouchedFrame();
    const bool keyed = PictureSet::keyed(picture.index);
    for (int row = 0; row < picture.frameHeight; ++row) {
        for (int column = 0; column < picture.frameWidth; ++column) {
            const int fieldX = x + column;
            const int fieldY = y + row;
            if (!FrameBuffer::whole.contains(fieldX, fieldY)) {
                continue;
            }
            const Pixel pixel =
                madeUpPixel(picture.index, frame * picture.frameWidth + column, row) | opaque;
            if (keyed && pixel == PictureSet::keyColour(picture.index)) {
                continue;
            }
            expected.rows().row(fieldY)[fieldX] = pixel;
        }
    }
    return expected;
}

struct PlaceCase {
    const char* what;
    int x;
    int y;
};

// Catches a key compared with a decoder's alpha (some key pixels would show, or opaque ones
// vanish), a transparent pixel written into the frame, or a frame cut wrongly at any edge of
// the field: off the left and top, past the right and bottom, and only its last pixel inside.
TEST(PictureSet, DrawsAllButTheKeyColourAndCutsFramesAtTheFieldsEdges) {
    const PictureSet set(madeUpPictures());
    const Picture& ball = pictures::ball;
    constexpr int frame = 5;
    const PlaceCase cases[] = {
        {"inside", 300, 200},
        {"over the top-left corner", -50, -40},
        {"over the bottom-right corner", 750, 560},
        {"only its last column and row inside", -97, -97},
        {"only its first pixel inside", 799, 599},
        {"wholly outside", 800, 100},
    };
    for (const PlaceCase& c : cases) {
        FrameBuffer drawn = untouchedFrame();
        set.draw(drawn.rows(), ball.index, frame, c.x, c.y, FrameBuffer::whole);
        EXPECT_TRUE(drawn == expectedAfterDraw(ball, frame, c.x, c.y)) << c.what;
    }
}

// Catches an opaque picture keyed by accident: the background's key-coloured pixels show.
TEST(PictureSet, TheBackgroundIsDrawnWhole) {
    const PictureSet set(madeUpPictures());
    FrameBuffer drawn = untouchedFrame();
    set.draw(drawn.rows(), pictures::background.index, 0, 0, 0, FrameBuffer::whole);
    EXPECT_TRUE(drawn == expectedAfterDraw(pictures::background, 0, 0, 0));
    EXPECT_EQ(drawn.at(0, 0), PictureSet::keyColour(pictures::background.index) | opaque);
}

// Catches a picture of the wrong size taken in, which would draw another picture's pixels.
TEST(PictureSet, RefusesAPictureOfTheWrongSize) {
    std::vector<DecodedPicture> decoded = madeUpPictures();
    decoded[pictures::ball.index].width -= 1;
    EXPECT_THROW(PictureSet{decoded}, std::invalid_argument);
}

} // namespace
} // namespace vintor
