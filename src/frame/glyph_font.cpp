/*
 * Converts between UTF-8 and code points, and turns texts into glyph images blended onto pixel
 * rows. Measuring, ink bounds and drawing share one layout pass, which walks the text with a pen
 * in 64ths of a pixel and hands each image and its whole pixel to a callback, so they cannot
 * disagree about where a glyph stands. Glyphs and kerning pairs are found by binary search, so the
 * table must be sorted. The font keeps references to the table and into its glyphs, so both must
 * outlive it.
 */
#include "glyph_font.h"

#include <algorithm>
#include <stdexcept>

namespace vintor {

namespace {

constexpr char32_t replacementCharacter = U'\uFFFD';
constexpr char32_t ellipsis = U'…';
// A table without this character is refused by the constructor, which lets every later lookup fall
// back on it.
constexpr char32_t standIn = U'?';

/// The UTF-8 sequence a lead byte starts: its length and the bits it carries.
struct Lead {
    int length;
    char32_t bits;
};

// Length 0 marks a byte that cannot start a sequence: a continuation byte (10xxxxxx) or one from
// 0xF8 up. For 0xD0 the result is length 2 with bits 0x10; a following 0x9F then completes U+041F.
Lead leadOf(unsigned char byte) {
    if (byte < 0x80) {
        return {1, byte};
    }
    if ((byte & 0xE0) == 0xC0) {
        return {2, byte & 0x1Fu};
    }
    if ((byte & 0xF0) == 0xE0) {
        return {3, byte & 0x0Fu};
    }
    if ((byte & 0xF8) == 0xF0) {
        return {4, byte & 0x07u};
    }
    return {0, 0};
}

/// The coverage of a pixel that a glyph covers wholly.
constexpr unsigned fullCoverage = 255;

/// Blends one channel of `colour` over `under` by coverage 0..255, rounded to nearest.
Pixel blendChannel(Pixel colour, Pixel under, int shift, unsigned coverage) {
    const unsigned top = (colour >> shift) & 0xFFu;
    const unsigned bottom = (under >> shift) & 0xFFu;
    // The two weights add up to 255, so the quotient stays within 0..255 and cannot spill into the
    // neighbouring channel. Half the divisor is added first to round: 255 over 0 at coverage 128
    // gives (32640 + 127) / 255 = 128.
    return static_cast<Pixel>(
               (top * coverage + bottom * (fullCoverage - coverage) + fullCoverage / 2) /
               fullCoverage)
           << shift;
}

} // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string result;
    // Each pass below consumes at least one byte and adds one character, so the byte count is an
    // upper bound.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Lead lead = leadOf(static_cast<unsigned char>(text[i]));
        char32_t code = lead.bits;
        // The length is checked against the end of the text before any continuation byte is read.
        bool whole = lead.length > 0 && i + static_cast<std::size_t>(lead.length) <= text.size();
        for (int k = 1; whole && k < lead.length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3Fu);
        }
        result.push_back(whole ? code : replacementCharacter);
        // After a malformed sequence only its first byte is skipped, so a good character right
        // behind it survives: E2 82 41 becomes U+FFFD, U+FFFD, 'A'.
        i += whole ? static_cast<std::size_t>(lead.length) : 1;
    }
    return result;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string result;
    for (const char32_t code : text) {
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | code >> 6));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // The lead byte takes the top bits and each continuation byte six more: U+2026 becomes
            // E2 80 A6.
            result.push_back(static_cast<char>(0xE0 | code >> 12));
            result.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | code >> 18));
            result.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

namespace {

// Returns a pointer into the table itself, or null where the code is absent; lower_bound alone
// would give the next higher code, hence the equality check.
const Glyph* findGlyph(const GlyphTable& table, char32_t code) {
    const auto found =
        std::lower_bound(table.glyphs.begin(), table.glyphs.end(), code,
                         [](const Glyph& glyph, char32_t c) { return glyph.code < c; });
    return found != table.glyphs.end() && found->code == code ? &*found : nullptr;
}

const Glyph& questionMarkOf(const GlyphTable& table) {
    const Glyph* glyph = findGlyph(table, standIn);
    if (glyph == nullptr) {
        throw std::invalid_argument("The glyph table lacks its question mark");
    }
    return *glyph;
}

} // namespace

GlyphFont::GlyphFont(const GlyphTable& table) : table(table), questionMark(questionMarkOf(table)) {}

const Glyph& GlyphFont::glyphOf(char32_t code) const {
    const Glyph* glyph = findGlyph(table, code);
    return glyph != nullptr ? *glyph : questionMark;
}

// Pairs are ordered by first character, then second, and the search compares them the same way. A
// pair that is not listed needs no adjustment.
int GlyphFont::kerning(char32_t first, char32_t second) const {
    const auto found =
        std::lower_bound(table.kerning.begin(), table.kerning.end(), std::pair{first, second},
                         [](const KerningPair& pair, const std::pair<char32_t, char32_t>& wanted) {
                             return std::pair{pair.first, pair.second} < wanted;
                         });
    return found != table.kerning.end() && found->first == first && found->second == second
               ? found->adjustment
               : 0;
}

namespace {

/// The whole pixel nearest to a pen position in advance units, halves rounded up; the pen
/// never stands left of the text's start.
int wholePixels(int units) {
    // Adding 32 before dividing by 64 rounds halves up: 95 units give 1 pixel, 96 give 2. Division
    // truncates towards zero, so this holds only for positions that are not negative.
    return (units + advanceUnitsPerPixel / 2) / advanceUnitsPerPixel;
}

/// Advance units in one of the glyph images' fractions of a pixel.
constexpr int unitsPerSubpixel = advanceUnitsPerPixel / subpixelPositions;

/// Where a glyph with the pen at `units` is drawn: the whole pixel left of the pen and the
/// image for the fraction past it. A fraction takes the image at or below it, counted from a
/// 64th further on, as the desktop's rasteriser picks them.
struct PenSpot {
    int pixel;
    int image;
};

PenSpot penSpot(int units) {
    const int pixel = units / advanceUnitsPerPixel;
    const int fraction = units % advanceUnitsPerPixel;
    if (fraction == 0) {
        return {pixel, 0};
    }
    // With 16 units to an image, fraction 14 gives image 0 and 15 already gives image 1. Fraction
    // 63 gives 4, one past the last image, and so becomes image 0 of the next pixel.
    const int image = (fraction + 1) / unitsPerSubpixel;
    return image == subpixelPositions ? PenSpot{pixel + 1, 0} : PenSpot{pixel, image};
}

} // namespace

// Only the final pen is rounded; in between it keeps its fractions, so errors do not add up. With
// advances 100 and 60 and kerning -4, the second glyph stands at 96 units, pixel 1 with image 2,
// and the pen ends at 156, which is 2 pixels.
template <typename Place> int GlyphFont::layOut(std::u32string_view text, Place&& place) const {
    int pen = 0;
    const Glyph* before = nullptr;
    for (const char32_t code : text) {
        const Glyph& glyph = glyphOf(code);
        if (before != nullptr) {
            // Kerning goes in before the glyph is placed, as it moves this glyph and not the one
            // before. It uses the codes of the glyphs found, so a character set as a question mark
            // is kerned as one.
            pen += kerning(before->code, glyph.code);
        }
        const PenSpot spot = penSpot(pen);
        place(glyph.images[static_cast<std::size_t>(spot.image)], spot.pixel);
        pen += glyph.advance;
        before = &glyph;
    }
    return wholePixels(pen);
}

int GlyphFont::advance(std::u32string_view text) const {
    return layOut(text, [](const GlyphImage&, int) {});
}

Rect GlyphFont::inkBounds(std::u32string_view text) const {
    Rect ink;
    layOut(text, [&ink](const GlyphImage& glyph, int pen) {
        // The same offsets as in drawGlyph, with the text's corner at (0, 0). The left edge can be
        // negative where a glyph reaches left of its pen.
        ink = ink.united({pen + glyph.left, glyph.top, glyph.width, glyph.height});
    });
    return ink;
}

std::u32string GlyphFont::elided(std::u32string_view text, int maxWidth) const {
    if (advance(text) <= maxWidth) {
        return std::u32string(text);
    }
    std::u32string cut(text);
    do {
        // Each shorter cut is measured together with the ellipsis, so the kerning between them
        // counts. Once nothing is left the loop ends, and the ellipsis alone is returned however
        // narrow maxWidth is.
        cut.pop_back();
    } while (!cut.empty() && advance(cut + ellipsis) > maxWidth);
    return cut + ellipsis;
}

void GlyphFont::draw(const PixelRows& target, const Rect& clip, int x, int top,
                     std::u32string_view text, Pixel colour) const {
    // Limiting the clip to the target's own bounds here keeps drawGlyph from addressing pixels
    // outside the rows.
    const Rect reach = clip.intersected(target.bounds());
    layOut(text, [&](const GlyphImage& glyph, int pen) {
        drawGlyph(target, reach, x + pen, top, glyph, colour);
    });
}

void GlyphFont::drawGlyph(const PixelRows& target, const Rect& clip, int x, int top,
                          const GlyphImage& glyph, Pixel colour) const {
    const Rect box{x + glyph.left, top + glyph.top, glyph.width, glyph.height};
    const Rect visible = box.intersected(clip);
    for (int row = visible.top; row < visible.bottom(); ++row) {
        // Shifted back by box.left so that one column number indexes both the mask and the target
        // line: with the box at 10, column 12 reads the third byte of the mask's row. Rows count
        // from the box's top, not the visible one, so a clipped glyph still shows its right part.
        const std::uint8_t* coverage = table.masks.data() + glyph.mask +
                                       static_cast<std::ptrdiff_t>(row - box.top) * glyph.width -
                                       box.left;
        Pixel* line = target.row(row);
        for (int column = visible.left; column < visible.right(); ++column) {
            const unsigned alpha = coverage[column];
            // Most of a glyph is clear or fully covered: neither needs blending.
            if (alpha == 0) {
                continue;
            }
            if (alpha == fullCoverage) {
                line[column] = colour | opaque;
                continue;
            }
            const Pixel under = line[column];
            // The three colour channels are blended separately and the pixel is made opaque,
            // whatever was under it.
            line[column] = opaque | blendChannel(colour, under, 16, alpha) |
                           blendChannel(colour, under, 8, alpha) |
                           blendChannel(colour, under, 0, alpha);
        }
    }
}

} // namespace vintor
