#pragma once

#include "playfield.h"

#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <vector>

namespace vintor {

/// The parts of the playfield that changed, widened to whole tiles. Sprites that change in the
/// same tick overlap at odd offsets, and their exact union would be cut into many thin slivers,
/// each drawn on its own; whole tiles keep the region to a few rectangles, and quick to make.
class ChangedTiles {
public:
    static constexpr int tileSize = 16;

    /// Marks every tile that `rect` (inside the playfield) touches.
    void add(const QRect& rect);
    /// The marked tiles; the bottom row of tiles is cut short by the playfield's edge.
    QRegion region() const;

private:
    /// A row of tiles, a bit for each.
    using Row = std::uint64_t;
    static constexpr int columns = Playfield::surfaceWidth / tileSize;
    static_assert(columns * tileSize == Playfield::surfaceWidth && columns <= 64);
    static constexpr int rowCount = (Playfield::surfaceHeight + tileSize - 1) / tileSize;

    static int bottomOf(std::size_t row);
    void appendRuns(std::size_t row, std::vector<QRect>& rects) const;

    std::array<Row, rowCount> rows{};
};

} // namespace vintor
