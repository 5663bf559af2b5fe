#pragma once

#include "game/assets.h"
#include "pixel_area.h"

#include <vector>

namespace vintor {

/// A picture as the platform decoded it: `width` × `height` pixels, row after row.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
};

/// The game's 17 pictures, cut into frames and colour-keyed, ready to draw into any rows of
/// pixels. Which colour a picture leaves out is the game's own rule, so both front ends key the
/// same pixels whatever decoded them.
class PictureSet {
public:
    /// `decoded` holds the pictures in the order of pictures::all, each with its frames side by
    /// side in one row; throws std::invalid_argument when one is missing or has the wrong size.
    explicit PictureSet(const std::vector<DecodedPicture>& decoded);

    /// Whether the picture leaves out the pixels of its key colour.
    static bool keyed(int index);
    /// The colour a keyed picture leaves out.
    static Pixel keyColour(int index);

    /// Frame `frame` of picture `index` with its top-left corner at (x, y), clipped to `clip`
    /// and to the rows, its key colour left out. Frames out of range draw nothing.
    void draw(const PixelRows& target, int index, int frame, int x, int y, const Rect& clip) const;

    /// The smallest rectangle of the frame, counted from its top-left corner, that holds every
    /// pixel it draws: nothing outside it changes when the frame is drawn. Empty for a frame
    /// that is wholly keyed out or out of range.
    Rect shownArea(int index, int frame) const;

private:
    /// A stretch of pixels to copy within one row of a frame.
    struct OpaqueRun {
        int start = 0;
        int length = 0;
    };

    /// A picture's pixels and its frames cut into the runs to copy in every row (starts counted
    /// from the frame's left edge; an opaque row is one run), so drawing never tests the key.
    struct CutPicture {
        ImageFrames frames;
        DecodedPicture pixels;
        std::vector<OpaqueRun> runs;
        /// row r of frame k owns runs[rowRuns[i]] .. runs[rowRuns[i + 1] - 1], i = k * height + r
        std::vector<int> rowRuns;
        /// Frame by frame, the bounds of its runs.
        std::vector<Rect> shown;
    };

    static CutPicture cut(const Picture& listed, const DecodedPicture& decoded);

    std::vector<CutPicture> cutPictures;
};

} // namespace vintor
