#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vintor {

/// A glyph rasterised with the pen this many evenly spaced fractions of a pixel past a whole
/// pixel: the face's advances are fractional, and a glyph looks a little different at each.
inline constexpr int subpixelPositions = 4;

/// One rasterisation of a glyph.
struct GlyphImage {
    /// Where its mask's top-left pixel lies: from the whole pixel left of the pen, and down
    /// from the text's top.
    std::int16_t left;
    std::int16_t top;
    std::uint16_t width;
    std::uint16_t height;
    /// Where its coverage bytes start in the table's masks, `width` a row.
    std::uint32_t mask;
};

/// One character of the overlay's face as our glyph tool rasterised it at build time.
struct Glyph {
    char32_t code;
    /// How far the pen moves on after it, letter spacing included, in 64ths of a pixel.
    std::int16_t advance;
    /// The glyph with the pen 0, 1/4, 2/4 and 3/4 of a pixel right of a whole pixel.
    std::array<GlyphImage, subpixelPositions> images;
};

/// How much closer (negative) or farther a pair of characters stands than their advances say,
/// in 64ths of a pixel.
struct KerningPair {
    char32_t first;
    char32_t second;
    std::int16_t adjustment;
};

/// The overlay's face as a table: glyphs sorted by code, kerning pairs sorted by their pair,
/// and the coverage of every glyph (0 clear, 255 full), made by tools/make_glyphs.
struct GlyphTable {
    /// The family the glyphs were rasterised from, for the record.
    std::string_view family;
    /// From a text's top down to its baseline: the top of the character cell, as Windows
    /// measures it.
    int ascent;
    std::span<const Glyph> glyphs;
    std::span<const KerningPair> kerning;
    std::span<const std::uint8_t> masks;
};

/// Advances and kerning count in these parts of a pixel.
inline constexpr int advanceUnitsPerPixel = 64;

/// The overlay's face: generated at build time, compiled into the frame library.
extern const GlyphTable overlayGlyphs;

} // namespace vintor
