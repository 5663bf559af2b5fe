#pragma once

#include "assets.h"

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vintor {

/// Where sprites draw their frames; the program draws them with the image list.
class SpriteCanvas {
public:
    virtual ~SpriteCanvas() = default;
    virtual void drawFrame(int imageIndex, int frame, int x, int y) = 0;
};

/// A sprite's rectangle in whole playfield pixels, right and bottom edges excluded.
struct SpriteRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    /// Rectangles that only share an edge do not overlap.
    bool overlaps(const SpriteRect& other) const {
        return left < other.right && right > other.left && top < other.bottom && bottom > other.top;
    }
};

/// The playfield's size in pixels; the window is made exactly this big.
inline constexpr int playfieldWidth = 800;
inline constexpr int playfieldHeight = 600;
/// The playfield that sprites must overlap to be drawn.
constexpr SpriteRect playfield{0, 0, playfieldWidth, playfieldHeight};

class SpriteEngine;

/// Anything the engine holds. A new sprite has every attribute zero; its creator sets it up.
class Sprite {
public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite() = default;

    /// The reaction to a sprite that this sprite's collision pass found; none by default.
    virtual void onCollision(Sprite& other);
    /// One step of `count` move units.
    virtual void advance(int count) = 0;
    virtual void drawFrame(SpriteCanvas& canvas) const = 0;
    /// Whether its next step would leave it, and the game, exactly as they are; a kind that
    /// cannot tell says no.
    virtual bool still() const { return false; }

    /// Inline: every collision pass asks it of every sprite.
    SpriteRect bounds() const {
        // Positions truncate toward zero, as a popup partly off the top-left edge relies on.
        const int left = static_cast<int>(x);
        const int top = static_cast<int>(y);
        return {left, top, left + width, top + height};
    }
    /// Accepts every overlap: only popups ask for a pixel-exact test, and nothing reacts to a
    /// popup, so the rectangles alone decide every outcome of the game.
    bool overlaps(const Sprite&) const { return true; }

    int depth() const { return layer; }
    bool dead() const { return marked; }

    /// Moves the sprite to another drawing layer; the same layer leaves it where it is.
    void setDepth(int newDepth);
    /// Queues the sprite for the next purge; marking twice does nothing more.
    void markDead();
    /// Calls onCollision for every other sprite overlapping this one, dead or not, and
    /// returns how many reactions that made. A dead sprite runs no pass.
    int checkCollisions();

    /// Left and top edge; the game only ever stores whole numbers here.
    double x = 0;
    double y = 0;
    int width = 0;
    int height = 0;

private:
    friend class SpriteEngine;
    SpriteEngine* engine = nullptr;
    int layer = 0;
    bool marked = false;
    /// Position in the dead list, so that the purge frees the last marked first.
    std::size_t deathRank = 0;
};

/// A sprite drawn from an image-list entry and animated through its frames.
class ImageSprite : public Sprite {
public:
    /// The animation step.
    void advance(int count) override;
    /// Frame trunc(framePos) of `image`, centred on the sprite's rectangle.
    void drawFrame(SpriteCanvas& canvas) const override;

    /// The animation stands exactly on its last frame: stopped there, or, when it loops,
    /// passing through it.
    bool atLastFrame() const { return framePos == frameCount - 1; }

    ImageFrames image;
    int frameCount = 0;
    bool loopFrames = false;
    double framePos = 0;
    double frameStep = 0;
    bool exactHit = false;
};

/// Holds every sprite of the playfield from its creation to the purge after its death.
class SpriteEngine {
public:
    SpriteEngine() = default;
    SpriteEngine(const SpriteEngine&) = delete;
    SpriteEngine& operator=(const SpriteEngine&) = delete;

    /// Appends a new sprite to the sprite list and puts it in the draw order at depth 0.
    template <class Kind, class... Args> Kind& add(Args&&... args) {
        auto sprite = std::make_unique<Kind>(std::forward<Args>(args)...);
        Kind& created = *sprite;
        created.engine = this;
        spriteList.push_back(std::move(sprite));
        insertInDrawOrder(created);
        return created;
    }

    /// Steps every sprite that exists at the start, oldest first; sprites made meanwhile wait
    /// for the next call.
    void moveAll(int count);
    /// Frees the sprites marked dead, the last marked first.
    void purgeDead();
    /// Draws the sprites that overlap the playfield, bottom layer first.
    void drawAll(SpriteCanvas& canvas) const;
    /// Whether the next moveAll and purgeDead would change nothing.
    bool allStill() const;

    /// The sprite list, in creation order.
    std::size_t count() const { return spriteList.size(); }
    Sprite& at(std::size_t index) const { return *spriteList[index]; }
    /// Bottom to top.
    std::span<Sprite* const> drawOrder() const { return drawList; }

private:
    friend class Sprite;

    /// Before the first sprite of the same or a higher layer, so the newest of a layer lies
    /// underneath.
    void insertInDrawOrder(Sprite& sprite);
    void removeFromDrawOrder(const Sprite& sprite);
    int collide(Sprite& walker);

    std::vector<std::unique_ptr<Sprite>> spriteList;
    std::vector<Sprite*> drawList;
    /// The dead list: marked sprites carry their place in it (deathRank); this is its length.
    std::size_t deadCount = 0;
};

} // namespace vintor
