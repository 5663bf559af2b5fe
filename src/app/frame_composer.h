#pragma once

#include "game/game.h"
#include "game/game_variables.h"
#include "media/frame_target.h"
#include "media/image_list.h"
#include "playfield.h"
#include "screen/overlay.h"
#include "screen/replay_progress.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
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
    /// Over a watched game, whose it is; else empty.
    QString caption;
    /// Under a watched game, how far it has played; else none.
    std::optional<ReplayProgress> progress;
    bool operator==(const FrameContent&) const = default;
};

/// Makes the playfield's frames: the sprites, then the overlay. It keeps what the current frame
/// is made of, tells where it differs from the one before, and draws any part of it on demand,
/// so that a window repaints only what changed.
class FrameComposer {
public:
    /// The playfield's pixels.
    static constexpr QRect whole{0, 0, Playfield::surfaceWidth, Playfield::surfaceHeight};

    FrameComposer(const ImageList& images, Overlay& overlay,
                  FrameSaving saving = FrameSaving::SkipUnchanged);

    /// Takes the game's current picture as the frame to show and returns where it can differ
    /// from the frame before: empty when the picture is the same.
    QRegion update(const Game& game, int frameRate);
    /// The same for a game watched from its record: its sprites under the overlay of `shown`,
    /// a caption naming whose game it is and the line of how far it has played.
    QRegion update(const Game& game, const GameVariables& shown, int frameRate,
                   const QString& caption, const std::optional<ReplayProgress>& progress = {});
    /// Draws the current frame within the target's area; black before the first frame.
    void paint(const FrameTarget& target);

private:
    /// Takes down what the game's picture is made of now, as the next frame.
    void takeContent(const Game& game, const GameVariables& shown, int frameRate,
                     const QString& caption, const std::optional<ReplayProgress>& progress);
    /// Where `next` can differ from the current frame.
    QRegion changedArea(const FrameContent& next) const;
    /// Where sprites drawn as `before` and then as `after` can differ.
    QRegion changedArea(const std::vector<SpriteDraw>& before,
                        const std::vector<SpriteDraw>& after) const;
    QRect areaOf(const SpriteDraw& sprite) const;
    /// The sprite's picture is opaque and covers the whole playfield.
    bool covers(const SpriteDraw& sprite) const;

    const ImageList& images;
    Overlay& overlay;
    FrameSaving saving;
    /// The frame to show; nothing before the first.
    std::optional<FrameContent> current;
    /// The frame being taken down, compared with the current one.
    FrameContent next;
};

} // namespace vintor
