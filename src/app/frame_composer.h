#pragma once

#include "game/game.h"
#include "game/game_variables.h"
#include "media/image_list.h"
#include "screen/overlay.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <optional>
#include <vector>

namespace vintor {

/// Whether a frame that looks exactly like the one on screen is drawn and shown again.
enum class FrameSaving {
    /// Unchanged frames cost nothing; changed ones are shown only where they changed.
    SkipUnchanged,
    /// Every frame is drawn from black and shown whole.
    DrawEvery,
};

/// One picture frame that the sprite stage draws, its top-left corner at (x, y).
struct SpriteDraw {
    int imageIndex = 0;
    int frame = 0;
    int x = 0;
    int y = 0;
    bool operator==(const SpriteDraw&) const = default;
};

/// Everything a frame's picture is made of. Two frames with equal content look the same.
struct FrameContent {
    /// Bottom to top, as the sprite engine draws them.
    std::vector<SpriteDraw> sprites;
    /// What the overlay reads.
    GameVariables vars;
    /// The frame tick's rate where the picture shows it, else 0.
    int shownFrameRate = 0;
    bool operator==(const FrameContent&) const = default;
};

/// Draws the playfield's frames onto its back surface: the sprites, then the overlay. A frame
/// whose content equals the one drawn last is not drawn at all.
class FrameComposer {
public:
    FrameComposer(const ImageList& images, Overlay& overlay,
                  FrameSaving saving = FrameSaving::SkipUnchanged);

    /// Draws the game's current picture onto `surface`, which holds the last picture composed
    /// here (or nothing yet), and returns the part of the surface that changed: empty when the
    /// picture is the same.
    QRegion compose(const Game& game, int frameRate, QImage& surface);

private:
    static FrameContent contentOf(const Game& game, int frameRate);
    /// Where `next` can differ from what was drawn last.
    QRegion changedArea(const FrameContent& next, const QRect& whole) const;
    QRect areaOf(const SpriteDraw& sprite, const QRect& whole) const;
    /// The sprite's picture is opaque and covers the whole surface.
    bool covers(const SpriteDraw& sprite, const QRect& whole) const;
    void draw(const FrameContent& content, QImage& surface);

    const ImageList& images;
    Overlay& overlay;
    FrameSaving saving;
    /// What the surface holds; nothing before the first frame.
    std::optional<FrameContent> drawn;
};

} // namespace vintor
