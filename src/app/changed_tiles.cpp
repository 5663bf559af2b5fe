#include "changed_tiles.h"

#include <algorithm>
#include <bit>

namespace vintor {

void ChangedTiles::add(const QRect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    const int first = rect.left() / tileSize;
    const int last = rect.right() / tileSize;
    const Row tiles = ((Row{1} << (last - first + 1)) - 1) << first;
    for (int row = rect.top() / tileSize; row <= rect.bottom() / tileSize; ++row) {
        rows[static_cast<std::size_t>(row)] |= tiles;
    }
}

QRegion ChangedTiles::region() const {
    // Built in the form a region keeps its rectangles: bands from top to bottom, each cut into
    // its runs from left to right, and a band that repeats the one above joined to it.
    std::vector<QRect> rects;
    std::size_t bandStart = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row > 0 && rows[row] != 0 && rows[row] == rows[row - 1]) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) {
                rects[i].setBottom(bottomOf(row));
            }
            continue;
        }
        bandStart = rects.size();
        appendRuns(row, rects);
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

int ChangedTiles::bottomOf(std::size_t row) {
    return std::min(static_cast<int>(row + 1) * tileSize, Playfield::surfaceHeight) - 1;
}

void ChangedTiles::appendRuns(std::size_t row, std::vector<QRect>& rects) const {
    const int top = static_cast<int>(row) * tileSize;
    Row rest = rows[row];
    int column = 0;
    while (rest != 0) {
        const int gap = std::countr_zero(rest);
        rest >>= gap;
        column += gap;
        // A row never has all 64 bits set, so the run is shorter than the word.
        const int run = std::countr_one(rest);
        rects.emplace_back(QPoint(column * tileSize, top),
                           QPoint((column + run) * tileSize - 1, bottomOf(row)));
        rest >>= run;
        column += run;
    }
}

} // namespace vintor
