/*
 * Steps, collides, draws and frees the sprites of the playfield. The engine owns them in creation
 * order and keeps a second list of plain pointers, sorted by layer, for drawing. Marking a sprite
 * dead only gives it a rank: it stays in both lists until the purge, which must not run during a
 * step or collision walk, because those index the list up to a size taken at their start.
 */
#include "sprite_engine.h"

#include <algorithm>
#include <cmath>

namespace vintor {

void Sprite::onCollision(Sprite&) {}

void Sprite::setDepth(int newDepth) {
    if (newDepth == layer) {
        return;
    }
    // Taken out first so that it is not listed twice; the new layer must be set before the
    // insertion, which finds the place by depth.
    engine->removeFromDrawOrder(*this);
    layer = newDepth;
    engine->insertInDrawOrder(*this);
}

void Sprite::markDead() {
    if (marked) {
        return;
    }
    marked = true;
    deathRank = engine->deadCount++;
}

int Sprite::checkCollisions() {
    return marked ? 0 : engine->collide(*this);
}

void ImageSprite::advance(int count) {
    // One rounding for the product and the sum together: the end positions of balls and the
    // grade edges depend on exactly these doubles.
    framePos = std::fma(frameStep, count, framePos);
    if (loopFrames) {
        if (frameCount > 0) {
            // With 4 frames, 4.05 wraps to 0.05; a position of -0.5 is left by this line and
            // becomes 3.5 below.
            framePos -= frameCount * std::trunc(framePos / frameCount);
            if (framePos < 0) {
                framePos += frameCount;
            }
        } else {
            framePos = 0;
        }
        return;
    }
    // Written as a negation so that a NaN position also stops here. With no frames the position
    // becomes -1, which the next test lifts to 0.
    if (!(framePos < frameCount)) {
        // Stop on the last frame for good.
        framePos = frameCount - 1;
        frameStep = 0;
    }
    if (framePos < 0) {
        framePos = 0;
        frameStep = 0;
    }
}

void ImageSprite::drawFrame(SpriteCanvas& canvas) const {
    const SpriteRect rect = bounds();
    canvas.drawFrame(image.index, static_cast<int>(framePos),
                     rect.left + (width - image.frameWidth) / 2,
                     rect.top + (height - image.frameHeight) / 2);
}

void SpriteEngine::moveAll(int count) {
    // Popups made during the walk are appended beyond `existing` and wait for the next tick.
    const std::size_t existing = spriteList.size();
    for (std::size_t i = 0; i < existing; ++i) {
        spriteList[i]->advance(count);
    }
}

int SpriteEngine::collide(Sprite& walker) {
    const SpriteRect walkerRect = walker.bounds();
    const std::size_t existing = spriteList.size();
    int reactions = 0;
    for (std::size_t i = 0; i < existing; ++i) {
        // A reaction may append a popup and move the list, so fetch each sprite afresh.
        Sprite& other = *spriteList[i];
        if (&other == &walker || !walkerRect.overlaps(other.bounds())) {
            continue;
        }
        if (walker.overlaps(other) && other.overlaps(walker)) {
            walker.onCollision(other);
            ++reactions;
        }
    }
    return reactions;
}

void SpriteEngine::purgeDead() {
    if (deadCount == 0) {
        return;
    }
    // The draw list goes first, while its pointers still lead to living sprites that can be asked.
    std::erase_if(drawList, [](const Sprite* sprite) { return sprite->dead(); });
    std::vector<std::unique_ptr<Sprite>> doomed(deadCount);
    for (auto& owned : spriteList) {
        if (owned->dead()) {
            // Ranks run from 0 to deadCount - 1 without gaps or repeats, so every slot is filled
            // once. The move leaves a null behind, which the erase below removes before any sprite
            // is destroyed.
            doomed[owned->deathRank] = std::move(owned);
        }
    }
    std::erase(spriteList, nullptr);
    while (!doomed.empty()) {
        doomed.pop_back();
    }
    deadCount = 0;
}

void SpriteEngine::drawAll(SpriteCanvas& canvas) const {
    for (const Sprite* sprite : drawList) {
        if (sprite->bounds().overlaps(playfield)) {
            sprite->drawFrame(canvas);
        }
    }
}

bool SpriteEngine::allStill() const {
    return deadCount == 0 && std::all_of(spriteList.begin(), spriteList.end(),
                                         [](const auto& sprite) { return sprite->still(); });
}

void SpriteEngine::insertInDrawOrder(Sprite& sprite) {
    const auto place =
        std::find_if(drawList.begin(), drawList.end(),
                     [&sprite](const Sprite* placed) { return placed->depth() >= sprite.depth(); });
    drawList.insert(place, &sprite);
}

void SpriteEngine::removeFromDrawOrder(const Sprite& sprite) {
    drawList.erase(std::find(drawList.begin(), drawList.end(), &sprite));
}

} // namespace vintor
