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
    cutPictures.reserve(std::size(layouts));
    for (const EntryLayout& layout : layouts) {
        entries.push_back(loadEntry(static_cast<int>(entries.size()), layout, pictureFolder));
        cutPictures.push_back(cut(entries.back()));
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

ImageList::CutPicture ImageList::cut(const ImageEntry& entry) {
    CutPicture result;
    // The key is compared with the stored 24-bit colours, so the format of the surface
    // cannot change which pixels are left out.
    const QImage source = entry.picture.convertToFormat(QImage::Format_RGB32);
    const auto isKey = [key = entry.transparentColour | 0xff000000u,
                        keyed = entry.transparent](QRgb pixel) { return keyed && pixel == key; };
    const int width = entry.frameWidth();
    const int height = entry.frameHeight();
    for (int frame = 0; frame < entry.frameCount(); ++frame) {
        const QPoint origin = frameOrigin(entry, frame);
        QRect shown;
        for (int row = 0; row < height; ++row) {
            result.rowRuns.push_back(static_cast<int>(result.runs.size()));
            const auto* line =
                reinterpret_cast<const QRgb*>(source.constScanLine(origin.y() + row)) + origin.x();
            for (int column = 0; column < width;) {
                if (isKey(line[column])) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < width && !isKey(line[column])) {
                    ++column;
                }
                result.runs.push_back({start, column - start});
                shown |= QRect(start, row, column - start, 1);
            }
        }
        result.shown.push_back(shown);
    }
    result.rowRuns.push_back(static_cast<int>(result.runs.size()));
    return result;
}

QImage ImageList::convert(const ImageEntry& entry, QImage::Format surfaceFormat) {
    QImage pixels = entry.picture.convertToFormat(surfaceFormat);
    if (pixels.depth() != 32) {
        throw std::invalid_argument("The playfield surface must have 32 bits a pixel");
    }
    return pixels;
}

void ImageList::bind(QImage::Format surfaceFormat) {
    std::vector<QImage> converted;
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
    draw(entry, surface, x, y, frame, std::span(&clip, 1));
}

void ImageList::draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame,
                     std::span<const QRect> clip) const {
    if (!isBound()) {
        return;
    }
    // Rows and columns where the frame shows nothing are never visited.
    const QRect visible = shownArea(entry, frame).translated(x, y).intersected(surface.rect());
    if (visible.isEmpty()) {
        return;
    }

    const auto index = static_cast<std::size_t>(entry.index);
    const CutPicture& cutPicture = cutPictures[index];
    const QImage& picture = bound[index];
    const QPoint origin = frameOrigin(entry, frame);
    const std::size_t firstRowOfFrame =
        static_cast<std::size_t>(frame) * static_cast<std::size_t>(entry.frameHeight());
    uchar* const target = surface.bits();
    const qsizetype targetStride = surface.bytesPerLine();
    const uchar* const source = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    // Copies the runs of surface row `row` that fall within the parts of one band.
    const auto copyRow = [&](int row, std::span<const QRect> parts) {
        auto* const targetLine = reinterpret_cast<QRgb*>(target + row * targetStride);
        const auto* const sourceLine =
            reinterpret_cast<const QRgb*>(source + (origin.y() + row - y) * sourceStride) +
            origin.x();
        const std::size_t runsOfRow = firstRowOfFrame + static_cast<std::size_t>(row - y);
        const int end = cutPicture.rowRuns[runsOfRow + 1];
        for (int i = cutPicture.rowRuns[runsOfRow]; i < end; ++i) {
            const OpaqueRun run = cutPicture.runs[static_cast<std::size_t>(i)];
            const int runFrom = std::max(x + run.start, visible.left());
            const int runTo = std::min(x + run.start + run.length, visible.right() + 1);
            // The parts run left to right: those past the run's end have nothing of it.
            for (auto part = parts.begin(); part != parts.end() && part->left() < runTo; ++part) {
                const int from = std::max(runFrom, part->left());
                const int to = std::min(runTo, part->right() + 1);
                if (from < to) {
                    std::memcpy(targetLine + from, sourceLine + (from - x),
                                sizeof(QRgb) * static_cast<std::size_t>(to - from));
                }
            }
        }
    };

    // The first band that reaches down to the frame is found by halving; bands below its bottom
    // are never looked at, nor parts of a band left or right of it.
    auto part = std::lower_bound(clip.begin(), clip.end(), visible.top(),
                                 [](const QRect& rect, int top) { return rect.bottom() < top; });
    while (part != clip.end() && part->top() <= visible.bottom()) {
        const int bandTop = part->top();
        const auto bandEnd = std::find_if(part, clip.end(),
                                          [&](const QRect& rect) { return rect.top() != bandTop; });
        const auto first = std::find_if(
            part, bandEnd, [&](const QRect& rect) { return rect.right() >= visible.left(); });
        const auto last = std::find_if(
            first, bandEnd, [&](const QRect& rect) { return rect.left() > visible.right(); });
        if (first != last) {
            const std::span<const QRect> parts(first, last);
            const int bottom = std::min(part->bottom(), visible.bottom());
            for (int row = std::max(bandTop, visible.top()); row <= bottom; ++row) {
                copyRow(row, parts);
            }
        }
        part = bandEnd;
    }
}

QRect ImageList::shownArea(const ImageEntry& entry, int frame) const {
    if (frame < 0 || frame >= entry.frameCount()) {
        return {};
    }
    return cutPictures[static_cast<std::size_t>(entry.index)]
        .shown[static_cast<std::size_t>(frame)];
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
