#pragma once

#include "frame_buffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vintor {

/// The parts of the playfield that changed, widened to whole tiles. Sprites that change in the
/// same tick overlap at odd offsets, and their exact union would be cut into many thin slivers,
/// each drawn on its own; whole tiles keep the area to a few rectangles, and quick to make.
class ChangedTiles {
public:
    static constexpr int tileSize = 16;

    /// Marks every tile that `rect` (inside the playfield) touches.
    void add(const Rect& rect);
    /// The marked tiles, in bands from top to bottom, each band cut into its runs from left to
    /// right, with no two rectangles overlapping; the bottom row of tiles is cut short by the
    /// playfield's edge.
    std::vector<Rect> area() const;

private:
    /// A row of tiles, a bit for each.
    using Row = std::uint64_t;
    static constexpr int columns = FrameBuffer::width / tileSize;
    static_assert(columns * tileSize == FrameBuffer::width && columns <= 64);
    static constexpr int rowCount = (FrameBuffer::height + tileSize - 1) / tileSize;

    static int bottomOf(std::size_t row);
    void appendRuns(std::size_t row, std::vector<Rect>& rects) const;

    std::array<Row, rowCount> rows{};
};

} // namespace vintor
