#pragma once

#include "glyph_font.h"
#include "picture_set.h"
#include "pixel_area.h"

#include <string_view>
#include <vector>

namespace vintor {

/// Where a frame is drawn: rows of pixels that hold the playfield, and the part of it to draw,
/// in bands from top to bottom as ChangedTiles makes them. Nothing outside that part is
/// touched, so a frame can be drawn again where it changed and nowhere else.
class FrameTarget {
public:
    FrameTarget(const PixelRows& rows, const std::vector<Rect>& area);

    void fill(Pixel colour) const { fillRect(rows.bounds(), colour); }
    void fillRect(const Rect& rect, Pixel colour) const;
    /// Frame `frame` of picture `index` with its top-left corner at (x, y).
    void drawPicture(const PictureSet& pictures, int index, int x, int y, int frame) const;
    /// The text with its top-left corner at (x, top).
    void drawText(const GlyphFont& font, int x, int top, std::u32string_view text,
                  Pixel colour) const;

private:
    /// Calls `draw(part)` for every part of the area that meets `bounds`.
    template <typename Draw> void forEachPartMeeting(const Rect& bounds, Draw&& draw) const;

    PixelRows rows;
    const std::vector<Rect>& drawArea;
};

} // namespace vintor
