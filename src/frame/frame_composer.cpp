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

const std::vector<Rect> wholeFrame{FrameBuffer::whole};

} // namespace

FrameComposer::FrameComposer(const PictureSet& pictureSet, const Overlay& overlay,
                             const GlyphFont& font, FrameBuffer& frame, FrameSaving saving)
    : pictureSet(pictureSet), overlay(overlay), font(font), frame(frame), saving(saving) {}

std::vector<Rect> FrameComposer::update(const Game& game, int frameRate) {
    return update(game, game.vars, frameRate, {});
}

std::vector<Rect> FrameComposer::update(const Game& game, const GameVariables& shown, int frameRate,
                                        const std::string& caption,
                                        const std::optional<ReplayProgress>& progress) {
    takeContent(game, shown, frameRate, caption, progress);
    if (current && next == *current && saving == FrameSaving::SkipUnchanged) {
        return {};
    }
    std::vector<Rect> changed = changedArea();
    if (!current) {
        current = std::move(next);
    } else if (!changed.empty()) {
        // Both keep their storage, so a tick allocates nothing once the field is busy.
        std::swap(*current, next);
    }
    paint(changed);
    return changed;
}

void FrameComposer::paint(const std::vector<Rect>& area) {
    const FrameTarget target(frame.rows(), area);
    // Under an opaque background that fills the field, clearing first would change no pixel.
    const bool backgroundFills = !current->sprites.empty() && covers(current->sprites.front());
    if (saving == FrameSaving::DrawEvery || !backgroundFills) {
        target.fill(rgb(0, 0, 0));
    }
    for (const SpriteDraw& sprite : current->sprites) {
        target.drawPicture(pictureSet, sprite.imageIndex, sprite.x, sprite.y, sprite.frame);
    }
    overlay.draw(target, current->vars, current->shownFrameRate, current->caption);
    if (current->progress) {
        current->progress->draw(target, font);
    }
}

void FrameComposer::takeContent(const Game& game, const GameVariables& shown, int frameRate,
                                const std::string& caption,
                                const std::optional<ReplayProgress>& progress) {
    next.sprites.clear();
    RecordingCanvas canvas(next.sprites);
    game.drawSprites(canvas);
    next.vars = shown;
    next.shownFrameRate = Overlay::showsHud(next.vars) ? frameRate : 0;
    next.caption = caption;
    next.progress = progress;
}

std::vector<Rect> FrameComposer::changedArea() const {
    if (saving == FrameSaving::DrawEvery || !current || current->vars != next.vars ||
        current->shownFrameRate != next.shownFrameRate || current->caption != next.caption) {
        return wholeFrame;
    }
    return changedArea(current->sprites, next.sprites);
}

std::vector<Rect> FrameComposer::changedArea(const std::vector<SpriteDraw>& before,
                                             const std::vector<SpriteDraw>& after) const {
    ChangedTiles changed;
    if (current->progress != next.progress) {
        changed.add(ReplayProgress::area());
    }
    // A pixel looks different only if a sprite covering it differs, in what it shows, where it
    // lies, or in where it stands in the draw order.
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) {
                changed.add(areaOf(before[i]));
                changed.add(areaOf(after[i]));
            }
        }
        return changed.area();
    }
    // Sprites came or went: everything between the common bottom and the common top may have
    // shifted in the order.
    const auto [beforeFirst, afterFirst] =
        std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    const auto [beforeLast, afterLast] =
        std::mismatch(before.rbegin(), std::make_reverse_iterator(beforeFirst), after.rbegin(),
                      std::make_reverse_iterator(afterFirst));
    for (auto sprite = beforeFirst; sprite != beforeLast.base(); ++sprite) {
        changed.add(areaOf(*sprite));
    }
    for (auto sprite = afterFirst; sprite != afterLast.base(); ++sprite) {
        changed.add(areaOf(*sprite));
    }
    return changed.area();
}

Rect FrameComposer::areaOf(const SpriteDraw& sprite) const {
    const ImageFrames& frames =
        pictures::all.at(static_cast<std::size_t>(sprite.imageIndex)).frames();
    return Rect{sprite.x, sprite.y, frames.frameWidth, frames.frameHeight}.intersected(
        FrameBuffer::whole);
}

bool FrameComposer::covers(const SpriteDraw& sprite) const {
    const Picture& picture = pictures::all.at(static_cast<std::size_t>(sprite.imageIndex));
    return !PictureSet::keyed(sprite.imageIndex) && sprite.frame >= 0 &&
           sprite.frame < picture.frameCount && areaOf(sprite) == FrameBuffer::whole;
}

} // namespace vintor
