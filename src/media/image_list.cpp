#include "image_list.h"

#include "game/assets.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace vintor {

namespace {

/// How one picture of the list is laid out; the picture size guards against a wrong asset.
struct EntryLayout {
    Picture picture;
    int pictureWidth;
    int pictureHeight;
    int patternWidth;
    int patternHeight;
    bool transparent;
    QRgb transparentColour;
};

constexpr QRgb yellow = qRgb(255, 255, 0);
constexpr QRgb keyBlack = qRgb(0, 0, 0);
constexpr QRgb turquoise = qRgb(13, 219, 219);
constexpr QRgb orange = qRgb(255, 128, 64);

/// The list in its fixed order: the game reaches several entries by index.
constexpr EntryLayout layouts[] = {
    {pictures::background, 800, 600, 0, 0, false, 0},
    {pictures::shot, 7, 7, 7, 7, true, yellow},
    {pictures::ball, 2352, 98, 98, 0, true, keyBlack},
    {pictures::ballHit, 1078, 98, 98, 0, true, yellow},
    {pictures::hitPopup1, 98, 98, 0, 0, true, yellow},
    {pictures::hitPopup3, 98, 98, 0, 0, true, yellow},
    {pictures::hitPopup5, 98, 98, 0, 0, true, yellow},
    {pictures::bonus, 1540, 57, 70, 0, true, keyBlack},
    {pictures::miss, 98, 98, 0, 0, true, turquoise},
    {pictures::lives, 20, 16, 0, 0, true, turquoise},
    {pictures::soundOff, 50, 30, 0, 0, true, yellow},
    {pictures::soundOn, 50, 30, 0, 0, true, yellow},
    {pictures::soundOffHover, 50, 30, 0, 0, true, yellow},
    {pictures::soundOnHover, 50, 30, 0, 0, true, yellow},
    {pictures::aboutTitle, 600, 250, 0, 0, true, orange},
    {pictures::aboutRules, 600, 250, 0, 0, true, orange},
    {pictures::aboutContacts, 600, 250, 0, 0, true, orange},
};

/// Every picture sits at the place its constant names.
constexpr bool inPictureOrder() {
    for (int i = 0; i < static_cast<int>(std::size(layouts)); ++i) {
        if (layouts[i].picture.index != i) {
            return false;
        }
    }
    return std::size(layouts) == pictures::count;
}
static_assert(inPictureOrder());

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
    return colour & RGB_MASK;
}

ImageEntry loadEntry(int index, const EntryLayout& layout, const QString& pictureFolder) {
    const QString file =
        pictureFolder + QLatin1Char('/') + latin1(layout.picture.name).toLower() + ".png";
    QImage picture(file);
    if (picture.isNull()) {
        throw std::runtime_error("Cannot load picture " + file.toStdString());
    }
    if (picture.width() != layout.pictureWidth || picture.height() != layout.pictureHeight) {
        throw std::runtime_error("Picture " + file.toStdString() + " has the wrong size");
    }
    ImageEntry entry;
    entry.index = index;
    entry.name = latin1(layout.picture.name);
    entry.picture = std::move(picture);
    entry.patternWidth = layout.patternWidth;
    entry.patternHeight = layout.patternHeight;
    entry.transparent = layout.transparent;
    entry.transparentColour = layout.transparentColour;
    return entry;
}

/// Where a frame lies in its picture: frames run along a row, then down to the next row.
QPoint frameOrigin(const ImageEntry& entry, int frame) {
    const int columns = entry.picture.width() / entry.frameWidth();
    return {entry.frameWidth() * (frame % columns), entry.frameHeight() * (frame / columns)};
}

} // namespace

int ImageEntry::frameWidth() const {
    return patternWidth > 0 ? patternWidth : picture.width();
}

int ImageEntry::frameHeight() const {
    return patternHeight > 0 ? patternHeight : picture.height();
}

int ImageEntry::frameCount() const {
    return (picture.width() / frameWidth()) * (picture.height() / frameHeight());
}

ImageList::ImageList(const QString& pictureFolder) {
    entries.reserve(std::size(layouts));
    for (const EntryLayout& layout : layouts) {
        entries.push_back(loadEntry(static_cast<int>(entries.size()), layout, pictureFolder));
    }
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
    return entries.at(index);
}

int ImageList::count() const {
    return static_cast<int>(entries.size());
}

ImageList::BoundPicture ImageList::convert(const ImageEntry& entry, QImage::Format surfaceFormat) {
    BoundPicture result;
    result.pixels = entry.picture.convertToFormat(surfaceFormat);
    if (result.pixels.depth() != 32) {
        throw std::invalid_argument("The playfield surface must have 32 bits a pixel");
    }
    if (!entry.transparent) {
        return result;
    }

    // The key is compared with the stored 24-bit colours, so the format of the surface
    // cannot change which pixels are left out.
    const QImage source = entry.picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = entry.transparentColour | 0xff000000u;
    const int width = entry.frameWidth();
    const int height = entry.frameHeight();
    for (int frame = 0; frame < entry.frameCount(); ++frame) {
        const QPoint origin = frameOrigin(entry, frame);
        for (int row = 0; row < height; ++row) {
            result.rowRuns.push_back(static_cast<int>(result.runs.size()));
            const auto* line =
                reinterpret_cast<const QRgb*>(source.constScanLine(origin.y() + row)) + origin.x();
            for (int column = 0; column < width;) {
                if (line[column] == key) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < width && line[column] != key) {
                    ++column;
                }
                result.runs.push_back({start, column - start});
            }
        }
    }
    result.rowRuns.push_back(static_cast<int>(result.runs.size()));
    return result;
}

void ImageList::bind(QImage::Format surfaceFormat) {
    std::vector<BoundPicture> converted;
    converted.reserve(entries.size());
    for (const ImageEntry& entry : entries) {
        converted.push_back(convert(entry, surfaceFormat));
    }
    bound = std::move(converted);
}

void ImageList::unbind() {
    bound.clear();
}

bool ImageList::isBound() const {
    return !bound.empty();
}

void ImageList::draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame) const {
    draw(entry, surface, x, y, frame, surface.rect());
}

void ImageList::draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame,
                     const QRect& clip) const {
    if (!isBound() || frame < 0 || frame >= entry.frameCount()) {
        return;
    }
    const int width = entry.frameWidth();
    const int height = entry.frameHeight();
    const QRect visible = clip.intersected(surface.rect());
    const int left = std::max(x, visible.left());
    const int right = std::min(x + width, visible.right() + 1);
    const int top = std::max(y, visible.top());
    const int bottom = std::min(y + height, visible.bottom() + 1);
    if (left >= right || top >= bottom) {
        return;
    }

    const BoundPicture& picture = bound[static_cast<std::size_t>(entry.index)];
    const QPoint origin = frameOrigin(entry, frame);
    uchar* const target = surface.bits();
    const qsizetype targetStride = surface.bytesPerLine();
    const uchar* const source = picture.pixels.constBits();
    const qsizetype sourceStride = picture.pixels.bytesPerLine();
    for (int row = top - y; row < bottom - y; ++row) {
        auto* targetLine = reinterpret_cast<QRgb*>(target + (y + row) * targetStride) + x;
        const auto* sourceLine =
            reinterpret_cast<const QRgb*>(source + (origin.y() + row) * sourceStride) + origin.x();
        if (!entry.transparent) {
            std::memcpy(targetLine + (left - x), sourceLine + (left - x),
                        sizeof(QRgb) * static_cast<std::size_t>(right - left));
            continue;
        }
        const std::size_t runsOfRow = static_cast<std::size_t>(frame) * height + row;
        for (int i = picture.rowRuns[runsOfRow]; i < picture.rowRuns[runsOfRow + 1]; ++i) {
            const OpaqueRun run = picture.runs[static_cast<std::size_t>(i)];
            const int from = std::max(run.start, left - x);
            const int to = std::min(run.start + run.length, right - x);
            if (from < to) {
                std::memcpy(targetLine + from, sourceLine + from,
                            sizeof(QRgb) * static_cast<std::size_t>(to - from));
            }
        }
    }
}

std::array<std::uint32_t, 256> ImageList::buildPalette() const {
    std::array<std::uint32_t, paletteSize> table{};
    std::array<bool, paletteSize> used{};
    std::array<int, paletteSize> allSlots{};
    std::iota(allSlots.begin(), allSlots.end(), 0);
    auto place = [&](int slot, QRgb colour) {
        table[static_cast<std::size_t>(slot)] = paletteSlot(colour);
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
                return used[static_cast<std::size_t>(slot)] &&
                       table[static_cast<std::size_t>(slot)] == paletteSlot(colour);
            });
            if (alreadyPlaced) {
                continue;
            }
            const auto firstFree = std::find(used.begin(), used.end(), false);
            // Every slot is taken: the remaining colours have nowhere to go.
            if (firstFree == used.end()) {
                return table;
            }
            place(static_cast<int>(firstFree - used.begin()), colour);
        }
    }
    return table;
}

} // namespace vintor
