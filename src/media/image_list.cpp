#include "image_list.h"

#include "game/assets.h"
#include "language/game_language.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace vintor {

namespace {

/// How one picture of the list is keyed; its frames are the core's, so the window draws by the
/// sizes the rules collide by.
struct EntryLayout {
    Picture picture;
    bool transparent;
    QRgb transparentColour;
};

constexpr QRgb yellow = qRgb(255, 255, 0);
constexpr QRgb keyBlack = qRgb(0, 0, 0);
constexpr QRgb turquoise = qRgb(13, 219, 219);
constexpr QRgb orange = qRgb(255, 128, 64);

/// The list in its fixed order: the game reaches several entries by index.
constexpr EntryLayout layouts[] = {
    {pictures::background, false, 0},        {pictures::shot, true, yellow},
    {pictures::ball, true, keyBlack},        {pictures::ballHit, true, yellow},
    {pictures::hitPopup1, true, yellow},     {pictures::hitPopup3, true, yellow},
    {pictures::hitPopup5, true, yellow},     {pictures::bonus, true, keyBlack},
    {pictures::miss, true, turquoise},       {pictures::lives, true, turquoise},
    {pictures::soundOff, true, yellow},      {pictures::soundOn, true, yellow},
    {pictures::soundOffHover, true, yellow}, {pictures::soundOnHover, true, yellow},
    {pictures::aboutTitle, true, orange},    {pictures::aboutRules, true, orange},
    {pictures::aboutContacts, true, orange},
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

/// A picture with words on it comes in the game's language from the folder named for it, where
/// the program carries one; the others are the same in every language.
QString pictureFile(const QString& pictureFolder, const QString& fileName) {
    const QString inLanguage =
        pictureFolder + QLatin1Char('/') + gameLanguageTag() + QLatin1Char('/') + fileName;
    return QFile::exists(inLanguage) ? inLanguage : pictureFolder + QLatin1Char('/') + fileName;
}

ImageEntry loadEntry(int index, const EntryLayout& layout, const QString& pictureFolder) {
    const QString file =
        pictureFile(pictureFolder, latin1(layout.picture.name).toLower() + QStringLiteral(".png"));
    QImage picture(file);
    if (picture.isNull()) {
        throw std::runtime_error("Cannot load picture " + file.toStdString());
    }
    // The frames lie side by side in one row; a picture of another size is a wrong asset.
    const Picture& listed = layout.picture;
    if (picture.width() != listed.frameWidth * listed.frameCount ||
        picture.height() != listed.frameHeight) {
        throw std::runtime_error("Picture " + file.toStdString() + " has the wrong size");
    }
    ImageEntry entry;
    entry.index = index;
    entry.name = latin1(layout.picture.name);
    entry.picture = std::move(picture);
    entry.frames = listed.frames();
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
    if (!isBound()) {
        return;
    }
    // Rows and columns where the frame shows nothing are never visited.
    const QRect visible =
        shownArea(entry, frame).translated(x, y).intersected(clip).intersected(surface.rect());
    if (visible.isEmpty()) {
        return;
    }

    const auto index = static_cast<std::size_t>(entry.index);
    const CutPicture& cutPicture = cutPictures[index];
    const QImage& picture = bound[index];
    const QPoint origin = frameOrigin(entry, frame);
    const qsizetype targetStride = surface.bytesPerLine();
    const qsizetype sourceStride = picture.bytesPerLine();
    uchar* targetLine = surface.bits() + visible.top() * targetStride;
    const uchar* sourceLine = picture.constBits() +
                              (origin.y() + visible.top() - y) * sourceStride +
                              static_cast<qsizetype>(sizeof(QRgb)) * origin.x();
    const int* rowRuns = cutPicture.rowRuns.data() +
                         static_cast<std::ptrdiff_t>(frame) * entry.frameHeight() +
                         (visible.top() - y);
    // Columns counted from the frame's left edge.
    const int left = visible.left() - x;
    const int right = visible.right() + 1 - x;
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
        auto* const target = reinterpret_cast<QRgb*>(targetLine) + x;
        const auto* const source = reinterpret_cast<const QRgb*>(sourceLine);
        for (int i = rowRuns[0]; i < rowRuns[1]; ++i) {
            const OpaqueRun run = cutPicture.runs[static_cast<std::size_t>(i)];
            const int from = std::max(run.start, left);
            const int to = std::min(run.start + run.length, right);
            if (from < to) {
                std::memcpy(target + from, source + from,
                            sizeof(QRgb) * static_cast<std::size_t>(to - from));
            }
        }
        targetLine += targetStride;
        sourceLine += sourceStride;
        ++rowRuns;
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
