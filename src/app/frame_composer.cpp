#include "frame_composer.h"

#include "changed_tiles.h"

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

QRegion FrameComposer::update(const Game& game, int frameRate) {
    return update(game, game.vars, frameRate, {});
}

QRegion FrameComposer::update(const Game& game, const GameVariables& shown, int frameRate,
                              const QString& caption,
                              const std::optional<ReplayProgress>& progress) {
    takeContent(game, shown, frameRate, caption, progress);
    if (current && next == *current && saving == FrameSaving::SkipUnchanged) {
        return {};
    }
    const QRegion changed = changedArea(next);
    if (!current) {
        current = std::move(next);
    } else if (!changed.isEmpty()) {
        // Both keep their storage, so a tick allocates nothing once the field is busy.
        std::swap(*current, next);
    }
    return changed;
}

void FrameComposer::paint(const FrameTarget& target) {
    // Under an opaque background that fills the field, clearing first would change no pixel.
    const bool backgroundFills =
        current && !current->sprites.empty() && covers(current->sprites.front());
    if (saving == FrameSaving::DrawEvery || !backgroundFills) {
        target.fill(qRgb(0, 0, 0));
    }
    if (!current) {
        return;
    }
    for (const SpriteDraw& sprite : current->sprites) {
        target.drawPicture(images, images.entryAt(sprite.imageIndex), sprite.x, sprite.y,
                           sprite.frame);
    }
    overlay.draw(target, current->vars, current->shownFrameRate, current->caption);
    if (current->progress) {
        current->progress->draw(target);
    }
}

void FrameComposer::takeContent(const Game& game, const GameVariables& shown, int frameRate,
                                const QString& caption,
                                const std::optional<ReplayProgress>& progress) {
    next.sprites.clear();
    RecordingCanvas canvas(next.sprites);
    game.drawSprites(canvas);
    next.vars = shown;
    next.shownFrameRate = Overlay::showsHud(next.vars) ? frameRate : 0;
    next.caption = caption;
    next.progress = progress;
}

QRegion FrameComposer::changedArea(const FrameContent& next) const {
    if (saving == FrameSaving::DrawEvery || !current || current->vars != next.vars ||
        current->shownFrameRate != next.shownFrameRate || current->caption != next.caption) {
        return whole;
    }
    QRegion changed = changedArea(current->sprites, next.sprites);
    if (current->progress != next.progress) {
        changed += ReplayProgress::area();
    }
    return changed;
}

QRegion FrameComposer::changedArea(const std::vector<SpriteDraw>& before,
                                   const std::vector<SpriteDraw>& after) const {
    ChangedTiles changed;
    // A pixel looks different only if a sprite covering it differs, in what it shows, where it
    // lies, or in where it stands in the draw order.
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) {
                changed.add(areaOf(before[i]));
                changed.add(areaOf(after[i]));
            }
        }
        return changed.region();
    }
    // Sprites came or went: everything between the common bottom and the common top may have
    // shifted in the order.
    const auto [beforeFirst, afterFirst] = std::ranges::mismatch(before, after);
    const auto [beforeLast, afterLast] =
        std::mismatch(before.rbegin(), std::make_reverse_iterator(beforeFirst), after.rbegin(),
                      std::make_reverse_iterator(afterFirst));
    for (auto sprite = beforeFirst; sprite != beforeLast.base(); ++sprite) {
        changed.add(areaOf(*sprite));
    }
    for (auto sprite = afterFirst; sprite != afterLast.base(); ++sprite) {
        changed.add(areaOf(*sprite));
    }
    return changed.region();
}

QRect FrameComposer::areaOf(const SpriteDraw& sprite) const {
    const ImageEntry& entry = images.entryAt(sprite.imageIndex);
    return QRect(sprite.x, sprite.y, entry.frameWidth(), entry.frameHeight()).intersected(whole);
}

bool FrameComposer::covers(const SpriteDraw& sprite) const {
    const ImageEntry& entry = images.entryAt(sprite.imageIndex);
    return !entry.transparent && sprite.frame >= 0 && sprite.frame < entry.frameCount() &&
           areaOf(sprite) == whole;
}

} // namespace vintor
