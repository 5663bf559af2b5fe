#pragma once

#include "game/sprite_engine.h"
#include "media/image_list.h"

#include <QImage>

namespace vintor {

/// Sprites draw their frames onto the playfield's back surface through the image list.
class SurfaceCanvas : public SpriteCanvas {
public:
    SurfaceCanvas(const ImageList& images, QImage& surface) : images(images), surface(surface) {}

    void drawFrame(int imageIndex, int frame, int x, int y) override {
        images.draw(images.entryAt(imageIndex), surface, x, y, frame);
    }

private:
    const ImageList& images;
    QImage& surface;
};

} // namespace vintor
