#pragma once

#include "game/sprite_engine.h"
#include "pixel_area.h"

#include <vector>

namespace vintor {

/// The playfield's pixels, row after row with no gaps: what both front ends show.
class FrameBuffer {
public:
    static constexpr int width = playfieldWidth;
    static constexpr int height = playfieldHeight;
    static constexpr Rect whole{0, 0, width, height};

    /// Black until something is drawn.
    FrameBuffer() : pixels(static_cast<std::size_t>(width) * height, rgb(0, 0, 0)) {}

    Pixel* row(int y) { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
    const Pixel* row(int y) const { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    const Pixel* data() const { return pixels.data(); }
    PixelRows rows() { return {pixels.data(), width, width, height}; }

    bool operator==(const FrameBuffer&) const = default;

private:
    std::vector<Pixel> pixels;
};

} // namespace vintor
