#include "frame_composer.h"

#include <algorithm>
#include <iterator>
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
    if (saving == FrameSaving::DrawEvery || !drawn || drawn->vars != next.vars ||
        drawn->shownFrameRate != next.shownFrameRate)
        return whole;
    const std::vector<SpriteDraw>& before = drawn->sprites;
    const std::vector<SpriteDraw>& after = next.sprites;
    QRegion changed;
    // A pixel looks different only if a sprite covering it differs, in what it shows, where it
    // lies, or in where it stands in the draw order.
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i])
                changed += areaOf(before[i], whole).united(areaOf(after[i], whole));
        }
        return changed;
    }
    // Sprites came or went: everything between the common bottom and the common top may have
    // shifted in the order.
    const auto [beforeFirst, afterFirst] = std::ranges::mismatch(before, after);
    const auto [beforeLast, afterLast] =
        std::mismatch(before.rbegin(), std::make_reverse_iterator(beforeFirst), after.rbegin(),
                      std::make_reverse_iterator(afterFirst));
    for (auto sprite = beforeFirst; sprite != beforeLast.base(); ++sprite)
        changed += areaOf(*sprite, whole);
    for (auto sprite = afterFirst; sprite != afterLast.base(); ++sprite)
        changed += areaOf(*sprite, whole);
    return changed;
}

QRect FrameComposer::areaOf(const SpriteDraw& sprite, const QRect& whole) const {
    const ImageEntry& entry = images.entryAt(sprite.imageIndex);
    return QRect(sprite.x, sprite.y, entry.frameWidth(), entry.frameHeight()).intersected(whole);
}

bool FrameComposer::covers(const SpriteDraw& sprite, const QRect& whole) const {
    const ImageEntry& entry = images.entryAt(sprite.imageIndex);
    return !entry.transparent && sprite.frame >= 0 && sprite.frame < entry.frameCount() &&
           areaOf(sprite, whole) == whole;
}

void FrameComposer::draw(const FrameContent& content, QImage& surface) {
    // Under an opaque background that fills the field, clearing first would change no pixel.
    const bool backgroundFills =
        !content.sprites.empty() && covers(content.sprites.front(), surface.rect());
    if (saving == FrameSaving::DrawEvery || !backgroundFills)
        surface.fill(Qt::black);
    for (const SpriteDraw& sprite : content.sprites)
        images.draw(images.entryAt(sprite.imageIndex), surface, sprite.x, sprite.y, sprite.frame);
    overlay.draw(surface, content.vars, content.shownFrameRate);
}

} // namespace vintor
