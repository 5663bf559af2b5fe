/*
 * Collects changed rectangles as bits in rows of tiles and turns them back into a few rectangles.
 * Adding only sets bits, so order and repeats do not matter. Reading out goes down the rows,
 * lengthening the last band while rows stay equal and cutting a new one where they differ.
 */
#include "changed_tiles.h"

#include <algorithm>
#include <bit>

namespace vintor {

void ChangedTiles::add(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    const int first = rect.left / tileSize;
    const int last = (rect.right() - 1) / tileSize;
    // Pixels 20 up to 50 touch tiles 1 to 3: three low bits, 0b111, moved up by one give 0b1110.
    const Row tiles = ((Row{1} << (last - first + 1)) - 1) << first;
    for (int row = rect.top / tileSize; row <= (rect.bottom() - 1) / tileSize; ++row) {
        rows[static_cast<std::size_t>(row)] |= tiles;
    }
}

std::vector<Rect> ChangedTiles::area() const {
    // A band that repeats the one above is joined to it.
    std::vector<Rect> rects;
    std::size_t bandStart = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row > 0 && rows[row] != 0 && rows[row] == rows[row - 1]) {
            // The band's rectangles are those from `bandStart` on; earlier bands keep their
            // height.
            for (std::size_t i = bandStart; i < rects.size(); ++i) {
                rects[i].height = bottomOf(row) - rects[i].top;
            }
            continue;
        }
        bandStart = rects.size();
        appendRuns(row, rects);
    }
    return rects;
}

int ChangedTiles::bottomOf(std::size_t row) {
    return std::min(static_cast<int>(row + 1) * tileSize, FrameBuffer::height);
}

void ChangedTiles::appendRuns(std::size_t row, std::vector<Rect>& rects) const {
    const int top = static_cast<int>(row) * tileSize;
    Row rest = rows[row];
    int column = 0;
    while (rest != 0) {
        // For 0b1110 the gap is 1 and the run 3, giving a rectangle at x 16, 48 wide.
        const int gap = std::countr_zero(rest);
        rest >>= gap;
        column += gap;
        // A row never has all 64 bits set, so the run is shorter than the word.
        const int run = std::countr_one(rest);
        rects.push_back({column * tileSize, top, run * tileSize, bottomOf(row) - top});
        rest >>= run;
        column += run;
    }
}

} // namespace vintor
