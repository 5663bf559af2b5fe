#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vintor {

/// A pixel as the frame holds it: 0xAARRGGBB, so a desktop image of 32-bit pixels can show the
/// frame's memory as it is.
using Pixel = std::uint32_t;

/// Every pixel the frame shows is opaque.
constexpr Pixel opaque = 0xFF000000u;

/// An opaque pixel of red, green and blue.
constexpr Pixel rgb(int red, int green, int blue) {
    return opaque | static_cast<Pixel>(red) << 16 | static_cast<Pixel>(green) << 8 |
           static_cast<Pixel>(blue);
}

/// A rectangle of pixels; `left + width` and `top + height` lie just outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool contains(int x, int y) const {
        return left <= x && x < right() && top <= y && y < bottom();
    }
    constexpr Rect translated(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
    constexpr Rect intersected(const Rect& other) const {
        const int l = std::max(left, other.left);
        const int t = std::max(top, other.top);
        const int r = std::min(right(), other.right());
        const int b = std::min(bottom(), other.bottom());
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    /// The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect united(const Rect& other) const {
        if (isEmpty()) {
            return other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        const int l = std::min(left, other.left);
        const int t = std::min(top, other.top);
        return {l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// Rows of pixels that something is drawn into: the frame, or a desktop image of any stride.
struct PixelRows {
    Pixel* first = nullptr;
    /// Pixels from the start of one row to the start of the next.
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    Pixel* row(int y) const { return first + stride * y; }
    constexpr Rect bounds() const { return {0, 0, width, height}; }
};

} // namespace vintor
