#pragma once

#include "frame/picture_set.h"
#include "game/assets.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vintor {

/// One named picture of the image list, cut into frames of equal size.
struct ImageEntry {
    int index = 0;
    QString name;
    QImage picture; ///< 24-bit source picture as stored
    /// As the core's picture table has them.
    ImageFrames frames;
    bool transparent = false;
    QRgb transparentColour = 0;

    int frameWidth() const { return frames.frameWidth; }
    int frameHeight() const { return frames.frameHeight; }
    int frameCount() const { return frames.frameCount; }
};

/// The game's 17 pictures in their fixed order, compiled into the program as resources and
/// decoded here for the frame library's picture set.
class ImageList {
public:
    /// Loads the entries from the pictures folder, by default the program's own resources;
    /// throws std::runtime_error when a picture is missing or has the wrong size.
    explicit ImageList(const QString& pictureFolder = QStringLiteral(":/pictures"));

    /// Letter case ignored; throws std::runtime_error "Image '<name>' not found".
    const ImageEntry& entryByName(std::string_view name) const;
    const ImageEntry& entryAt(int index) const;
    int count() const;

    /// The pictures as the frame library draws them.
    const PictureSet& pictureSet() const { return pictures; }

    /// Frame `frame` of the entry with its top-left corner at (x, y), clipped to the surface
    /// (of 32 bits a pixel) and colour-keyed where the entry is transparent. Frames out of range
    /// draw nothing.
    void draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame) const;
    /// The same, with no pixel touched outside `clip`.
    void draw(const ImageEntry& entry, QImage& surface, int x, int y, int frame,
              const QRect& clip) const;

    /// The smallest rectangle of the frame, counted from its top-left corner, that holds every
    /// pixel it draws: nothing outside it changes when the frame is drawn. Empty for a frame
    /// that is wholly transparent or out of range.
    QRect shownArea(const ImageEntry& entry, int frame) const;

    /// The 256-colour display palette: four bytes a slot, blue, green, red, 0.
    std::array<std::uint32_t, 256> buildPalette() const;

private:
    std::vector<ImageEntry> entries;
    PictureSet pictures;
};

/// Rows of pixels that the frame library draws into: the image's own memory, which must hold
/// 32 bits a pixel.
PixelRows pixelRowsOf(QImage& image);

} // namespace vintor
