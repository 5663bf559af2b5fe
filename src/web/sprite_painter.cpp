#include "sprite_painter.h"

#include <algorithm>

namespace vintor {

namespace {

/// The colour that a picture leaves out where it is drawn; opaque pictures have none.
struct ColourKey {
    bool keyed;
    std::uint32_t colour;
};

constexpr std::uint32_t opaque = 0xff000000u;
constexpr std::uint32_t yellow = 0xffffff00u;
constexpr std::uint32_t keyBlack = 0xff000000u;
constexpr std::uint32_t turquoise = 0xff0ddbdbu;
constexpr std::uint32_t orange = 0xffff8040u;

/// By the image list's order, the keys the desktop's image list draws with.
constexpr std::array<ColourKey, pictures::count> colourKeys{{
    {false, 0},
    {true, yellow},
    {true, keyBlack},
    {true, yellow},
    {true, yellow},
    {true, yellow},
    {true, yellow},
    {true, keyBlack},
    {true, turquoise},
    {true, turquoise},
    {true, yellow},
    {true, yellow},
    {true, yellow},
    {true, yellow},
    {true, orange},
    {true, orange},
    {true, orange},
}};

/// The picture holds its frames in rows of as many as fit across.
bool holdsItsFrames(const Picture& picture, int width, int height) {
    if (width < picture.frameWidth || width % picture.frameWidth != 0) {
        return false;
    }
    const int columns = width / picture.frameWidth;
    const int rows = (picture.frameCount + columns - 1) / columns;
    return height == rows * picture.frameHeight;
}

} // namespace

SpritePainter::SpritePainter()
    : frame(static_cast<std::size_t>(playfieldWidth) * playfieldHeight, opaque) {}

bool SpritePainter::setPicture(int index, int width, int height, const std::uint32_t* pixels) {
    if (index < 0 || index >= pictures::count ||
        !holdsItsFrames(pictures::all[static_cast<std::size_t>(index)], width, height)) {
        return false;
    }
    Loaded& picture = loaded[static_cast<std::size_t>(index)];
    picture.width = width;
    picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    // The key is compared with the picture's own colours: alpha plays no part.
    for (std::uint32_t& pixel : picture.pixels) {
        pixel |= opaque;
    }
    return true;
}

void SpritePainter::drawFrame(int imageIndex, int frameIndex, int x, int y) {
    if (imageIndex < 0 || imageIndex >= pictures::count) {
        return;
    }
    const auto index = static_cast<std::size_t>(imageIndex);
    const Picture& picture = pictures::all[index];
    const Loaded& source = loaded[index];
    if (source.pixels.empty() || frameIndex < 0 || frameIndex >= picture.frameCount) {
        return;
    }
    const int columns = source.width / picture.frameWidth;
    const int sourceLeft = picture.frameWidth * (frameIndex % columns);
    const int sourceTop = picture.frameHeight * (frameIndex / columns);
    // Only the part of the frame that lies on the playfield.
    const int left = std::max(0, -x);
    const int top = std::max(0, -y);
    const int right = std::min(picture.frameWidth, playfieldWidth - x);
    const int bottom = std::min(picture.frameHeight, playfieldHeight - y);
    const ColourKey key = colourKeys[index];
    for (int row = top; row < bottom; ++row) {
        const std::size_t from =
            static_cast<std::size_t>(sourceTop + row) * source.width + sourceLeft;
        const std::size_t to = static_cast<std::size_t>(y + row) * playfieldWidth;
        for (int column = left; column < right; ++column) {
            const std::uint32_t pixel = source.pixels[from + column];
            if (!key.keyed || pixel != key.colour) {
                frame[to + static_cast<std::size_t>(x + column)] = pixel;
            }
        }
    }
}

} // namespace vintor
