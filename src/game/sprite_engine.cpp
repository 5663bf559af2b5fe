#include "sprite_engine.h"

#include <algorithm>
#include <cmath>

namespace vintor {

void TSprite::HandleCollision(TSprite&) {}

SpriteRect TSprite::GetBounds() const {
    // Positions truncate toward zero, as a popup partly off the top-left edge relies on.
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    return {left, top, left + width, top + height};
}

void TSprite::SetDepth(int newDepth) {
    if (newDepth == layer) {
        return;
    }
    engine->removeFromDrawOrder(*this);
    layer = newDepth;
    engine->insertInDrawOrder(*this);
}

void TSprite::MarkDead() {
    if (marked) {
        return;
    }
    marked = true;
    deathRank = engine->deadCount++;
}

int TSprite::CheckCollisions() {
    return marked ? 0 : engine->collide(*this);
}

void TImageSprite::Advance(int count) {
    // One rounding for the product and the sum together: the end positions of balls and the
    // grade edges depend on exactly these doubles.
    framePos = std::fma(frameStep, count, framePos);
    if (loopFrames) {
        if (frameCount > 0) {
            framePos -= frameCount * std::trunc(framePos / frameCount);
            if (framePos < 0) {
                framePos += frameCount;
            }
        } else {
            framePos = 0;
        }
        return;
    }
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

void TImageSprite::DrawFrame(SpriteCanvas& canvas) const {
    const SpriteRect bounds = GetBounds();
    canvas.drawFrame(image.index, static_cast<int>(framePos),
                     bounds.left + (width - image.frameWidth) / 2,
                     bounds.top + (height - image.frameHeight) / 2);
}

void SpriteEngine::MoveAll(int count) {
    // Popups made during the walk are appended beyond `existing` and wait for the next tick.
    const std::size_t existing = spriteList.size();
    for (std::size_t i = 0; i < existing; ++i) {
        spriteList[i]->Advance(count);
    }
}

int SpriteEngine::collide(TSprite& walker) {
    const SpriteRect bounds = walker.GetBounds();
    const std::size_t existing = spriteList.size();
    int reactions = 0;
    for (std::size_t i = 0; i < existing; ++i) {
        // A reaction may append a popup and move the list, so fetch each sprite afresh.
        TSprite& other = *spriteList[i];
        if (&other == &walker || !bounds.overlaps(other.GetBounds())) {
            continue;
        }
        if (walker.TestOverlap(other) && other.TestOverlap(walker)) {
            walker.HandleCollision(other);
            ++reactions;
        }
    }
    return reactions;
}

void SpriteEngine::PurgeDead() {
    if (deadCount == 0) {
        return;
    }
    std::erase_if(drawList, [](const TSprite* sprite) { return sprite->dead(); });
    std::vector<std::unique_ptr<TSprite>> doomed(deadCount);
    for (auto& owned : spriteList) {
        if (owned->dead()) {
            doomed[owned->deathRank] = std::move(owned);
        }
    }
    std::erase(spriteList, nullptr);
    while (!doomed.empty()) {
        doomed.pop_back();
    }
    deadCount = 0;
}

void SpriteEngine::DrawAll(SpriteCanvas& canvas) const {
    for (const TSprite* sprite : drawList) {
        if (sprite->GetBounds().overlaps(playfield)) {
            sprite->DrawFrame(canvas);
        }
    }
}

void SpriteEngine::insertInDrawOrder(TSprite& sprite) {
    const auto place = std::ranges::find_if(
        drawList, [&sprite](const TSprite* placed) { return placed->depth() >= sprite.depth(); });
    drawList.insert(place, &sprite);
}

void SpriteEngine::removeFromDrawOrder(const TSprite& sprite) {
    drawList.erase(std::ranges::find(drawList, &sprite));
}

} // namespace vintor
