#pragma once

#include "game/assets.h"
#include "game/sprite_engine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vintor {

/// One frame of the playfield as the page shows it: 800 x 600 pixels of 0xAARRGGBB, row by row.
using FramePixels = std::vector<std::uint32_t>;

/// Draws the sprites of the game into a frame of the playfield from the pictures the page
/// decoded, colour-keyed as the desktop's image list keys them. It stands in for the shared
/// frame composer until that runs without Qt: the composer adds the overlay (menu, tallies,
/// sound icon, result panel) that this leaves out.
class SpritePainter final : public SpriteCanvas {
public:
    SpritePainter();

    /// The pixels of picture `index` of the image list, 0xAARRGGBB row by row; a picture of the
    /// wrong size is refused (false) and draws nothing.
    bool setPicture(int index, int width, int height, const std::uint32_t* pixels);

    const FramePixels& pixels() const { return frame; }

    void drawFrame(int imageIndex, int frame, int x, int y) override;

private:
    struct Loaded {
        int width = 0;
        std::vector<std::uint32_t> pixels;
    };

    std::array<Loaded, pictures::count> loaded;
    FramePixels frame;
};

} // namespace vintor
