#pragma once

#include "glyph_table.h"
#include "pixel_area.h"

#include <string>
#include <string_view>

namespace vintor {

/// The characters of a UTF-8 text; a malformed byte stands for itself as U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

/// Lays out and draws texts in the face of a glyph table. A character the table lacks is set as
/// its question mark, so a text's width and its drawing always agree.
class GlyphFont {
public:
    explicit GlyphFont(const GlyphTable& table = overlayGlyphs);

    /// How far the pen moves over the whole text.
    int advance(std::u32string_view text) const;
    /// The pixels the text's glyphs cover, from its top-left corner; empty for a blank text.
    Rect inkBounds(std::u32string_view text) const;
    /// The text cut at its end with "…" so that it is no wider than `maxWidth`; the whole text
    /// where it fits.
    std::u32string elided(std::u32string_view text, int maxWidth) const;

    /// Blends the text in `colour` over the rows with its top-left corner at (x, top), touching
    /// nothing outside `clip`.
    void draw(const PixelRows& target, const Rect& clip, int x, int top, std::u32string_view text,
              Pixel colour) const;

private:
    /// The glyph of `code`, or the question mark's.
    const Glyph& glyphOf(char32_t code) const;
    int kerning(char32_t first, char32_t second) const;
    /// Calls `place(image, penX)` for every character in turn, with the pen's whole pixel and
    /// the glyph's image for the fraction past it; returns where the pen ends, rounded to the
    /// nearest pixel.
    template <typename Place> int layOut(std::u32string_view text, Place&& place) const;
    void drawGlyph(const PixelRows& target, const Rect& clip, int x, int top,
                   const GlyphImage& glyph, Pixel colour) const;

    const GlyphTable& table;
    const Glyph& questionMark;
};

} // namespace vintor
