/*
 * Draws fills, pictures and text into pixel rows, but only within the parts of a given area. Each
 * drawing call works out the bounds of what it would touch, and a shared search calls the drawing
 * once for each part that meets them.
 */
#include "frame_target.h"

#include <algorithm>

namespace vintor {

FrameTarget::FrameTarget(const PixelRows& rows, const std::vector<Rect>& area)
    : rows(rows), drawArea(area) {}

// Needs the parts ordered in bands: with bands ending at 16, 32 and 48, bounds from 40 start at
// the third.
template <typename Draw>
void FrameTarget::forEachPartMeeting(const Rect& bounds, Draw&& draw) const {
    // The bands run from top to bottom, so the first part that reaches down to the bounds is
    // found by halving, and the last lies above their bottom.
    auto part = std::lower_bound(drawArea.begin(), drawArea.end(), bounds.top,
                                 [](const Rect& rect, int top) { return rect.bottom() <= top; });
    for (; part != drawArea.end() && part->top < bounds.bottom(); ++part) {
        // Parts of the same band may lie wholly left or right of the bounds.
        if (!part->intersected(bounds).isEmpty()) {
            draw(*part);
        }
    }
}

void FrameTarget::fillRect(const Rect& rect, Pixel colour) const {
    forEachPartMeeting(rect, [&](const Rect& part) {
        // Also cut to the rows themselves, as the fill writes straight to memory.
        const Rect pixels = part.intersected(rect).intersected(rows.bounds());
        for (int row = pixels.top; row < pixels.bottom(); ++row) {
            std::fill_n(rows.row(row) + pixels.left, pixels.width, colour);
        }
    });
}

void FrameTarget::drawPicture(const PictureSet& pictures, int index, int x, int y,
                              int frame) const {
    const Rect bounds = pictures.shownArea(index, frame).translated(x, y);
    // The position stays that of the whole picture; only the clip changes from part to part, so
    // the pieces fit together.
    forEachPartMeeting(bounds,
                       [&](const Rect& part) { pictures.draw(rows, index, frame, x, y, part); });
}

void FrameTarget::drawText(const GlyphFont& font, int x, int top, std::u32string_view text,
                           Pixel colour) const {
    const Rect bounds = font.inkBounds(text).translated(x, top);
    forEachPartMeeting(bounds,
                       [&](const Rect& part) { font.draw(rows, part, x, top, text, colour); });
}

} // namespace vintor
