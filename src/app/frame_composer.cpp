#include "frame_composer.h"

#include <utility>

namespace vintor {

namespace {

/// Takes down what the sprite stage draws instead of drawing it, so a frame can be compared
/// with the last one before any pixel is touched.
class RecordingCanvas : public SpriteCanvas {
public:
    explicit RecordingCanvas(std::vector<SpriteDraw>& sprites) : sprites(sprites) {}

    void drawFrame(int imageIndex, int frame, int x, int y) override {
        sprites.push_back({imageIndex, frame, x, y});
    }

private:
    std::vector<SpriteDraw>& sprites;
};

} // namespace

FrameComposer::FrameComposer(const ImageList& images, Overlay& overlay, FrameSaving saving)
    : images(images), overlay(overlay), saving(saving) {}

QRegion FrameComposer::compose(const Game& game, int frameRate, QImage& surface) {
    FrameContent next = contentOf(game, frameRate);
    const QRect whole = surface.rect();
    const QRegion changed = changedArea(next, whole);
    if (changed.isEmpty())
        return changed;
    draw(next, surface);
    drawn = std::move(next);
    return changed;
}

FrameContent FrameComposer::contentOf(const Game& game, int frameRate) {
    FrameContent content;
    RecordingCanvas canvas(content.sprites);
    game.drawSprites(canvas);
    content.vars = game.vars();
    content.shownFrameRate = Overlay::showsHud(content.vars) ? frameRate : 0;
    return content;
}

QRegion FrameComposer::changedArea(const FrameContent& next, const QRect& whole) const {
    if (saving == FrameSaving::SkipUnchanged && drawn == next)
        return {};
    return whole;
}

void FrameComposer::draw(const FrameContent& content, QImage& surface) {
    surface.fill(Qt::black);
    for (const SpriteDraw& sprite : content.sprites)
        images.draw(images.entryAt(sprite.imageIndex), surface, sprite.x, sprite.y, sprite.frame);
    overlay.draw(surface, content.vars, content.shownFrameRate);
}

} // namespace vintor
