#pragma once

#include "frame_buffer.h"
#include "game/game.h"
#include "game/game_variables.h"
#include "overlay.h"
#include "picture_set.h"
#include "replay_progress.h"

#include <optional>
#include <string>
#include <vector>

namespace vintor {

/// Whether a frame that looks exactly like the one before is drawn again.
enum class FrameSaving {
    /// Unchanged frames cost nothing; changed ones are drawn only where they changed.
    SkipUnchanged,
    /// Every frame is drawn from black, whole.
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
    /// Over a watched game, whose it is (UTF-8); else empty.
    std::string caption;
    /// Under a watched game, how far it has played; else none.
    std::optional<ReplayProgress> progress;
    bool operator==(const FrameContent&) const = default;
};

/// Makes the playfield's frames into a frame buffer: the sprites, then the overlay. It keeps
/// what the frame is made of and draws the next one only where it differs from the one before,
/// and says where, so that a front end shows only what changed.
class FrameComposer {
public:
    FrameComposer(const PictureSet& pictureSet, const Overlay& overlay, const GlyphFont& font,
                  FrameBuffer& frame, FrameSaving saving = FrameSaving::SkipUnchanged);

    /// Draws the game's current picture into the frame and returns where it changed, in bands
    /// from top to bottom: empty when the picture is the same.
    std::vector<Rect> update(const Game& game, int frameRate);
    /// The same for a game watched from its record: its sprites under the overlay of `shown`,
    /// a caption naming whose game it is and the line of how far it has played.
    std::vector<Rect> update(const Game& game, const GameVariables& shown, int frameRate,
                             const std::string& caption,
                             const std::optional<ReplayProgress>& progress = {});

private:
    /// Takes down what the game's picture is made of now, as the next frame.
    void takeContent(const Game& game, const GameVariables& shown, int frameRate,
                     const std::string& caption, const std::optional<ReplayProgress>& progress);
    /// Where `next` can differ from the current frame.
    std::vector<Rect> changedArea() const;
    /// Where sprites drawn as `before` and then as `after` can differ.
    std::vector<Rect> changedArea(const std::vector<SpriteDraw>& before,
                                  const std::vector<SpriteDraw>& after) const;
    Rect areaOf(const SpriteDraw& sprite) const;
    /// The sprite's picture is opaque and covers the whole playfield.
    bool covers(const SpriteDraw& sprite) const;
    /// Draws the current frame within `area`.
    void paint(const std::vector<Rect>& area);

    const PictureSet& pictureSet;
    const Overlay& overlay;
    const GlyphFont& font;
    FrameBuffer& frame;
    FrameSaving saving;
    /// The frame shown; nothing before the first.
    std::optional<FrameContent> current;
    /// The frame being taken down, compared with the current one.
    FrameContent next;
};

} // namespace vintor
