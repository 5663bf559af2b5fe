#pragma once

// A frame composed from scratch with the program's own pictures and glyphs, as an image to compare
// with what a window shows.

#include "frame/frame_composer.h"
#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "media/image_list.h"

#include <QImage>

namespace vintor::test {

/// The frame buffer as an image of its own.
inline QImage imageOf(const FrameBuffer& frame) {
    return QImage(reinterpret_cast<const uchar*>(frame.data()), FrameBuffer::width,
                  FrameBuffer::height, FrameBuffer::width * static_cast<int>(sizeof(Pixel)),
                  QImage::Format_RGB32)
        .copy();
}

/// Draws the overlay over the whole of `surface` (32 bits a pixel).
inline void drawOverlay(const Overlay& overlay, QImage& surface, const GameVariables& vars,
                        int frameRate, const std::string& caption = {}) {
    const std::vector<Rect> whole{FrameBuffer::whole};
    overlay.draw(FrameTarget(pixelRowsOf(surface), whole), vars, frameRate, caption);
}

/// Everything that composes frames: the pictures, the overlay's face and words, a frame buffer
/// and a composer that draws every frame whole (or, if asked, only where it changed).
struct FrameMaker {
    explicit FrameMaker(const ImageList& images, FrameSaving saving = FrameSaving::DrawEvery,
                        OverlayWords words = OverlayWords::asWritten())
        : overlay(images.pictureSet(), font, std::move(words)),
          composer(images.pictureSet(), overlay, font, frame, saving) {}

    QImage image() const { return imageOf(frame); }

    GlyphFont font;
    Overlay overlay;
    FrameBuffer frame;
    FrameComposer composer;
};

} // namespace vintor::test
