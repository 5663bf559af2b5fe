/*
 * Loads the listed pictures, checks their sizes against the table and keeps each one twice. The
 * QImage in the entry supplies the colour table for buildPalette; a 32-bit copy goes to the
 * picture set, which does the drawing and works out the shown areas. An entry reaches its copy
 * through its index, so drawing needs an entry of this list. A picture that fails to load stops
 * the construction with an exception.
 */
#include "image_list.h"

#include "game/assets.h"
#include "language/game_language.h"

#include <QFile>
#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace vintor {

namespace {

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

/// Slots of the palette that always hold the same colours, whatever the pictures are.
constexpr int paletteSize = 256;
constexpr int lowFixedSlot = 0;
constexpr int highFixedSlot = 248;
constexpr QRgb lowFixedColours[] = {
    qRgb(0, 0, 0),   qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
};
constexpr QRgb highFixedColours[] = {
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

/// Pictures of this many bits a pixel or fewer carry a colour table that the palette takes in.
constexpr int palettedDepth = 8;

/// A palette slot holds blue, green, red, 0 in that byte order.
std::uint32_t paletteSlot(QRgb colour) {
    // Dropping the alpha byte leaves the fourth byte 0: qRgb(128, 0, 0) is 0xff800000 and becomes
    // 0x00800000, which a little-endian machine stores as 0, 0, 128, 0.
    return colour & RGB_MASK;
}

/// A picture with words on it comes in the game's language from the folder named for it, where
/// the program carries one; the others are the same in every language.
QString pictureFile(const QString& pictureFolder, const QString& fileName) {
    // The language is asked here, at loading, so a translation has to be installed before the list
    // is built; installing one later changes no picture.
    const QString inLanguage =
        pictureFolder + QLatin1Char('/') + gameLanguageTag() + QLatin1Char('/') + fileName;
    return QFile::exists(inLanguage) ? inLanguage : pictureFolder + QLatin1Char('/') + fileName;
}

QImage loadPicture(const Picture& listed, const QString& pictureFolder) {
    // Resource paths are case-sensitive, so the table's name is lowered to match the file's.
    const QString file =
        pictureFile(pictureFolder, latin1(listed.name).toLower() + QStringLiteral(".png"));
    QImage picture(file);
    if (picture.isNull()) {
        throw std::runtime_error("Cannot load picture " + file.toStdString());
    }
    // The frames lie side by side in one row; a picture of another size is a wrong asset.
    if (picture.width() != listed.frameWidth * listed.frameCount ||
        picture.height() != listed.frameHeight) {
        throw std::runtime_error("Picture " + file.toStdString() + " has the wrong size");
    }
    return picture;
}

/// The picture's pixels as the frame library takes them; PNG is lossless, so any decoder gives
/// these same pixels.
DecodedPicture decoded(const QImage& picture) {
    // One QRgb a pixel, which the cast of each row below relies on; indexed colours are resolved
    // here too.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    DecodedPicture result{pixels.width(), pixels.height(), {}};
    result.pixels.reserve(static_cast<std::size_t>(pixels.width()) * pixels.height());
    for (int row = 0; row < pixels.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        result.pixels.insert(result.pixels.end(), line, line + pixels.width());
    }
    return result;
}

std::vector<ImageEntry> loadEntries(const QString& pictureFolder) {
    std::vector<ImageEntry> entries;
    for (const Picture& listed : pictures::all) {
        ImageEntry entry;
        entry.index = listed.index;
        entry.name = latin1(listed.name);
        entry.picture = loadPicture(listed, pictureFolder);
        entry.frames = listed.frames();
        // The colour key is looked up by index in the picture set's own rules, not taken from the
        // PNG.
        entry.transparent = PictureSet::keyed(listed.index);
        entry.transparentColour = PictureSet::keyColour(listed.index);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DecodedPicture> decodedPictures(const std::vector<ImageEntry>& entries) {
    std::vector<DecodedPicture> result;
    result.reserve(entries.size());
    for (const ImageEntry& entry : entries) {
        result.push_back(decoded(entry.picture));
    }
    return result;
}

QRect toQRect(const Rect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

} // namespace

// The picture set is built from the entries, so `entries` must stay declared before `pictures`:
// members are initialised in the order of their declaration.
ImageList::ImageList(const QString& pictureFolder)
    : entries(loadEntries(pictureFolder)), pictures(decodedPictures(entries)) {}

PixelRows pixelRowsOf(QImage& image) {
    if (image.depth() != 32) {
        throw std::invalid_argument("The playfield surface must have 32 bits a pixel");
    }
    // The stride is counted in pixels, not bytes: 2560 bytes a line make 640. It is passed apart
    // from the width because rows may be longer than what they show. bits() first detaches an
    // image that shares its data, so drawing never reaches another copy; the rows stay good only
    // while the image keeps this memory.
    return {reinterpret_cast<Pixel*>(image.bits()), image.bytesPerLine() / 4, image.width(),
            image.height()};
}

const ImageEntry& ImageList::entryByName(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const ImageEntry& entry) {
        return entry.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == entries.end()) {
        throw std::runtime_error("Image '" + std::string(name) + "' not found");
    }
    return *found;
}

const ImageEntry& ImageList::entryAt(int index) const {
    // An index out of range, a negative one included, throws std::out_of_range.
    return entries.at(index);
}

int ImageList::count() const {
    return static_cast<int>(entries.size());
}

void ImageList::draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame) const {
    draw(entry, surface, x, y, frame, surface.rect());
}

void ImageList::draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame,
                     const QRect& clip) const {
    // Width and height are passed rather than right() and bottom(), which in a QRect name the last
    // pixel inside.
    pictures.draw(pixelRowsOf(surface), entry.index, frame, x, y,
                  {clip.x(), clip.y(), clip.width(), clip.height()});
}

QRect ImageList::shownArea(const ImageEntry& entry, int frame) const {
    return toQRect(pictures.shownArea(entry.index, frame));
}

// The fixed colours take slots 0 to 7 and 248 to 255 first; the pictures' colours then fill the
// lowest free slots in entry order, each colour once. With a first table of black, (10, 20, 30)
// and red, black is found in slot 0 and red in slot 249, so only (10, 20, 30) is placed, in slot
// 8.
std::array<std::uint32_t, 256> ImageList::buildPalette() const {
    std::array<std::uint32_t, paletteSize> table{};
    std::array<bool, paletteSize> used{};
    std::array<int, paletteSize> allSlots{};
    std::iota(allSlots.begin(), allSlots.end(), 0);
    auto place = [&](int slot, QRgb colour) {
        table[static_cast<std::size_t>(slot)] = paletteSlot(colour);
        // A free slot holds 0, just as black does, so the table alone can't tell whether a slot is
        // taken.
        used[static_cast<std::size_t>(slot)] = true;
    };
    for (int i = 0; i < static_cast<int>(std::size(lowFixedColours)); ++i) {
        place(lowFixedSlot + i, lowFixedColours[i]);
    }
    for (int i = 0; i < static_cast<int>(std::size(highFixedColours)); ++i) {
        place(highFixedSlot + i, highFixedColours[i]);
    }

    for (const ImageEntry& entry : entries) {
        if (entry.picture.depth() > palettedDepth) {
            continue;
        }
        for (const QRgb colour : entry.picture.colorTable()) {
            const bool alreadyPlaced = std::any_of(allSlots.begin(), allSlots.end(), [&](int slot) {
                // Compared without alpha, so colours that differ only there share a slot.
                return used[static_cast<std::size_t>(slot)] &&
                       table[static_cast<std::size_t>(slot)] == paletteSlot(colour);
            });
            if (alreadyPlaced) {
                continue;
            }
            const auto firstFree = std::find(used.begin(), used.end(), false);
            // Every slot is taken: the remaining colours have nowhere to go.
            if (firstFree == used.end()) {
                // Between the fixed blocks there is room for 240 colours; the 241st new one ends
                // the search for all remaining pictures.
                return table;
            }
            place(static_cast<int>(firstFree - used.begin()), colour);
        }
    }
    return table;
}

} // namespace vintor
