#pragma once

namespace vintor {

/// A rectangle of the playfield that answers the pointer. Every bound is strict: a pointer
/// exactly on an edge is outside.
struct HotBox {
    int left;
    int right;
    int top;
    int bottom;

    constexpr bool contains(int x, int y) const {
        return left < x && x < right && top < y && y < bottom;
    }
};

/// The loudspeaker in the bottom-left corner. A press on it during play spares the pending
/// shot its miss, so the rules know where it lies.
inline constexpr HotBox soundIconPress{19, 71, 564, 596};

} // namespace vintor
