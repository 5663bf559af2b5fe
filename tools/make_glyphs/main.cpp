// Rasterises the overlay's face once, at build time, into a glyph table compiled into the frame
// library, so that every front end sets the overlay's texts with the same pixels.
//
//   make_glyphs <output.cpp>

#include "frame/glyph_table.h"
#include "screen/game_fonts.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

/// Room around a glyph's measured box for the antialiased edge and the emboldening.
constexpr int rasterMargin = 3;
/// Printable Windows-1251 starts at the space; its one unassigned byte decodes to U+FFFD.
constexpr int firstPrintableByte = 0x20;
constexpr int deleteByte = 0x7F;
constexpr int byteCount = 256;
/// Mask bytes a line of the generated source.
constexpr int bytesPerLine = 24;

/// Every character a player's name may hold (the name field keeps Windows-1251), which covers
/// the overlay's words in every language we ship; and the sign of a watched game's speed.
QList<char32_t> characterSet() {
    QByteArray bytes;
    for (int byte = firstPrintableByte; byte < byteCount; ++byte) {
        if (byte != deleteByte) {
            bytes.append(static_cast<char>(byte));
        }
    }
    QStringDecoder decoder("windows-1251");
    const QString decoded = decoder.decode(bytes);
    QList<char32_t> characters;
    for (const char32_t c : decoded.toUcs4()) {
        if (c != U'\uFFFD' && !characters.contains(c)) {
            characters.append(c);
        }
    }
    characters.append(U'×');
    std::sort(characters.begin(), characters.end());
    return characters;
}

/// One rasterisation of a glyph, its coverage trimmed to its ink.
struct RasterImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QByteArray coverage;
};

struct RasterGlyph {
    char32_t code = 0;
    /// In the table's units.
    int advance = 0;
    std::array<RasterImage, vintor::subpixelPositions> images;
};

int inUnits(qreal pixels) {
    return qRound(pixels * vintor::advanceUnitsPerPixel);
}

QString textOf(char32_t code) {
    return QString::fromUcs4(&code, 1);
}

/// The glyph drawn alone on a clear image with the pen `shift` of a pixel right of a whole
/// pixel; its coverage is what the pen's alpha left.
RasterImage rasterise(const QFont& font, const QRect& measured, int ascent, const QString& text,
                      qreal shift) {
    // A pixel more on the right for the shift.
    const QRect box =
        measured.adjusted(-rasterMargin, -rasterMargin, rasterMargin + 1, rasterMargin);
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(-box.left() + shift, -box.top()), text);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    RasterImage result;
    if (ink.isEmpty()) {
        return result;
    }
    result.left = box.left() + ink.left();
    result.top = ascent + box.top() + ink.top();
    result.width = ink.width();
    result.height = ink.height();
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            result.coverage.append(static_cast<char>(qAlpha(image.pixel(x, y))));
        }
    }
    return result;
}

RasterGlyph rasterise(const QFont& font, const QFontMetrics& metrics, int ascent, char32_t code) {
    const QString text = textOf(code);
    RasterGlyph glyph;
    glyph.code = code;
    glyph.advance = inUnits(QFontMetricsF(font).horizontalAdvance(text));
    for (int i = 0; i < vintor::subpixelPositions; ++i) {
        glyph.images[static_cast<std::size_t>(i)] =
            rasterise(font, metrics.boundingRect(text), ascent, text,
                      static_cast<qreal>(i) / vintor::subpixelPositions);
    }
    return glyph;
}

struct Kerning {
    char32_t first;
    char32_t second;
    int adjustment;
};

/// Where the face sets a pair closer or wider than the two advances, as its whole texts do.
std::vector<Kerning> kerningOf(const QFontMetricsF& metrics,
                               const std::vector<RasterGlyph>& glyphs) {
    std::vector<Kerning> pairs;
    for (const RasterGlyph& first : glyphs) {
        for (const RasterGlyph& second : glyphs) {
            const int together =
                inUnits(metrics.horizontalAdvance(textOf(first.code) + textOf(second.code)));
            const int adjustment = together - first.advance - second.advance;
            if (adjustment != 0) {
                pairs.push_back({first.code, second.code, adjustment});
            }
        }
    }
    return pairs;
}

void write(QTextStream& out, const QFont& font, int ascent, const std::vector<RasterGlyph>& glyphs,
           const std::vector<Kerning>& kerning) {
    out << "// Made by tools/make_glyphs from " << font.family() << ", bold, " << font.pixelSize()
        << " px. Do not edit.\n\n#include \"frame/glyph_table.h\"\n\n#include <array>\n\n"
        << "namespace vintor {\n\nnamespace {\n\n";
    out << "constexpr std::array<Glyph, " << glyphs.size() << "> glyphs{{\n";
    std::uint32_t offset = 0;
    for (const RasterGlyph& g : glyphs) {
        out << "    {0x" << Qt::hex << static_cast<quint32>(g.code) << Qt::dec << ", " << g.advance
            << ", {{";
        for (const RasterImage& image : g.images) {
            out << "{" << image.left << ", " << image.top << ", " << image.width << ", "
                << image.height << ", " << offset << "}"
                << (&image == &g.images.back() ? "" : ", ");
            offset += static_cast<std::uint32_t>(image.coverage.size());
        }
        out << "}}},\n";
    }
    out << "}};\n\nconstexpr std::array<KerningPair, " << kerning.size() << "> kerning{{\n";
    for (const Kerning& k : kerning) {
        out << "    {0x" << Qt::hex << static_cast<quint32>(k.first) << ", 0x"
            << static_cast<quint32>(k.second) << Qt::dec << ", " << k.adjustment << "},\n";
    }
    out << "}};\n\nconstexpr std::array<std::uint8_t, " << offset << "> masks{{\n";
    int column = 0;
    for (const RasterGlyph& g : glyphs) {
        for (const RasterImage& image : g.images) {
            for (const char byte : image.coverage) {
                out << (column == 0 ? "    " : " ") << static_cast<int>(static_cast<uchar>(byte))
                    << ',';
                if (++column == bytesPerLine) {
                    out << '\n';
                    column = 0;
                }
            }
        }
    }
    out << (column == 0 ? "" : "\n") << "}};\n\n} // namespace\n\n"
        << "const GlyphTable overlayGlyphs{\"" << font.family() << "\", " << ascent
        << ", glyphs, kerning, masks};\n\n} // namespace vintor\n";
}

} // namespace

int main(int argc, char* argv[]) {
    // No screen is needed to rasterise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_glyphs <output.cpp>\n");
        return 2;
    }
    vintor::registerGameFonts();
    const QFont font = vintor::overlayFont();
    const QFontMetrics metrics(font);
    const int ascent = vintor::windowsAscent(font);
    std::vector<RasterGlyph> glyphs;
    for (const char32_t code : characterSet()) {
        glyphs.push_back(rasterise(font, metrics, ascent, code));
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "make_glyphs: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream out(&file);
    write(out, font, ascent, glyphs, kerningOf(QFontMetricsF(font), glyphs));
    return out.status() == QTextStream::Ok ? 0 : 1;
}
