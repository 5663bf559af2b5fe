/*
 * Turns decoded pictures into lists of horizontal runs once, at construction, so that drawing a
 * frame is a clipped copy of those runs. The constructor checks the number of pictures and hands
 * each to cut, which checks its size, makes its pixels opaque and records the runs and the bounds
 * of what each frame shows. Drawing first narrows the work to those bounds, the clip and the
 * target, then walks the runs of the remaining rows. The cut pictures stay unchanged after
 * construction, and both steps index them by a picture's place in the list.
 */
#include "picture_set.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vintor {

namespace {

/// How one picture of the list is keyed.
struct PictureKey {
    // When false, colour is ignored and the whole picture is drawn.
    bool keyed;
    Pixel colour;
};

// The keys carry full alpha because rgb adds it, which lets cut compare whole pixels once it has
// made the picture's pixels opaque.
constexpr Pixel yellow = rgb(255, 255, 0);
constexpr Pixel keyBlack = rgb(0, 0, 0);
constexpr Pixel turquoise = rgb(13, 219, 219);
constexpr Pixel orange = rgb(255, 128, 64);

/// In the order of pictures::all: the background is opaque, every other picture has its key.
constexpr PictureKey keys[] = {
    {false, 0},     {true, yellow}, {true, keyBlack}, {true, yellow},    {true, yellow},
    {true, yellow}, {true, yellow}, {true, keyBlack}, {true, turquoise}, {true, turquoise},
    {true, yellow}, {true, yellow}, {true, yellow},   {true, yellow},    {true, orange},
    {true, orange}, {true, orange},
};
// A picture added to the list without a key entry stops the build here.
static_assert(std::size(keys) == pictures::count);

// The index is not checked, so callers must pass 0 to pictures::count - 1.
const PictureKey& keyOf(int index) {
    return keys[static_cast<std::size_t>(index)];
}

} // namespace

PictureSet::PictureSet(const std::vector<DecodedPicture>& decoded) {
    if (decoded.size() != pictures::all.size()) {
        throw std::invalid_argument("The game needs " + std::to_string(pictures::count) +
                                    " pictures");
    }
    cutPictures.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        cutPictures.push_back(cut(pictures::all[i], decoded[i]));
    }
}

bool PictureSet::keyed(int index) {
    return keyOf(index).keyed;
}

// Meaningful only when keyed(index) is true; the opaque background yields 0.
Pixel PictureSet::keyColour(int index) {
    return keyOf(index).colour;
}

// Works on its own copy of the pixels and throws before cutting anything if the size is wrong.
PictureSet::CutPicture PictureSet::cut(const Picture& listed, const DecodedPicture& decoded) {
    // The frames lie side by side in one row; a picture of another size is a wrong asset.
    if (decoded.width != listed.frameWidth * listed.frameCount ||
        decoded.height != listed.frameHeight ||
        decoded.pixels.size() != static_cast<std::size_t>(decoded.width) * decoded.height) {
        throw std::invalid_argument("Picture " + std::string(listed.name) + " has the wrong size");
    }
    CutPicture result{listed.frames(), decoded, {}, {}, {}};
    // The key is compared with the colours alone, so a decoder's alpha cannot change which
    // pixels are left out, and what is drawn is always opaque.
    for (Pixel& pixel : result.pixels.pixels) {
        pixel |= opaque;
    }
    const PictureKey& key = keyOf(listed.index);
    const auto isKey = [&key](Pixel pixel) { return key.keyed && pixel == key.colour; };
    const int width = listed.frameWidth;
    for (int frame = 0; frame < listed.frameCount; ++frame) {
        Rect shown;
        for (int row = 0; row < listed.frameHeight; ++row) {
            // Written even when the row turns out to have no runs: its start then equals the next
            // row's start, and draw copies nothing for it.
            result.rowRuns.push_back(static_cast<int>(result.runs.size()));
            const Pixel* line = result.pixels.pixels.data() +
                                static_cast<std::ptrdiff_t>(row) * decoded.width + frame * width;
            // Splits the row into the longest stretches without the key. In a row 7 wide whose
            // columns 0, 1 and 5 are key, the runs are {2, 3} and {6, 1}.
            for (int column = 0; column < width;) {
                if (isKey(line[column])) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < width && !isKey(line[column])) {
                    ++column;
                }
                result.runs.push_back({start, column - start});
                shown = shown.united({start, row, column - start, 1});
            }
        }
        result.shown.push_back(shown);
    }
    // One closing entry, so the last row of the last frame also finds its end at rowRuns[i + 1].
    result.rowRuns.push_back(static_cast<int>(result.runs.size()));
    return result;
}

void PictureSet::draw(const PixelRows& target, int index, int frame, int x, int y,
                      const Rect& clip) const {
    // Rows and columns where the frame shows nothing are never visited.
    const Rect visible =
        shownArea(index, frame).translated(x, y).intersected(clip).intersected(target.bounds());
    if (visible.isEmpty()) {
        return;
    }
    const CutPicture& cutPicture = cutPictures[static_cast<std::size_t>(index)];
    const int frameWidth = cutPicture.frames.frameWidth;
    const int sourceStride = cutPicture.pixels.width;
    const Pixel* sourceLine = cutPicture.pixels.pixels.data() +
                              static_cast<std::ptrdiff_t>(visible.top - y) * sourceStride +
                              static_cast<std::ptrdiff_t>(frame) * frameWidth;
    // Entries go frame by frame, then row by row: frame 2 of a picture 98 high, drawn from its row
    // 5, starts at entry 2 * 98 + 5 = 201.
    const int* rowRuns = cutPicture.rowRuns.data() +
                         static_cast<std::ptrdiff_t>(frame) * cutPicture.frames.frameHeight +
                         (visible.top - y);
    // Columns counted from the frame's left edge.
    const int left = visible.left - x;
    const int right = visible.right() - x;
    for (int row = visible.top; row < visible.bottom(); ++row) {
        // The line is offset by x so that target and source share frame columns; x may be
        // negative, but copying starts no further left than visible.left.
        Pixel* const line = target.row(row) + x;
        for (int i = rowRuns[0]; i < rowRuns[1]; ++i) {
            const OpaqueRun run = cutPicture.runs[static_cast<std::size_t>(i)];
            // Trims the run to the visible columns. With x = -10 and the target's edge at 0, left
            // is 10, so a run {5, 20} copies columns 10 to 24.
            const int from = std::max(run.start, left);
            const int to = std::min(run.start + run.length, right);
            if (from < to) {
                std::memcpy(line + from, sourceLine + from,
                            sizeof(Pixel) * static_cast<std::size_t>(to - from));
            }
        }
        sourceLine += sourceStride;
        ++rowRuns;
    }
}

Rect PictureSet::shownArea(int index, int frame) const {
    // The checked access throws std::out_of_range for a bad picture index, which also guards the
    // unchecked lookup later in draw.
    const CutPicture& cutPicture = cutPictures.at(static_cast<std::size_t>(index));
    if (frame < 0 || frame >= cutPicture.frames.frameCount) {
        return {};
    }
    return cutPicture.shown[static_cast<std::size_t>(frame)];
}

} // namespace vintor
