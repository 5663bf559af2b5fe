#pragma once

#include "frame_target.h"
#include "game/hot_box.h"
#include "game/replay_controls.h"
#include "glyph_font.h"

#include <cstdint>
#include <string>

namespace vintor {

/// The thin line along the bottom of a watched record: how much of the whole has played, and
/// the time as "m:ss / m:ss", with the speed when it is above 1× and a pause sign while paused.
struct ReplayProgress {
    /// The line's press box: a press in it jumps to the moment under the pointer.
    static constexpr HotBox lineBox{90, 710, 586, 600};

    /// The part of the line played, in pixels.
    int playedWidth = 0;
    /// UTF-8.
    std::string label;

    bool operator==(const ReplayProgress&) const = default;

    static ReplayProgress of(const ReplayControls& controls);
    /// The moment of a record of `durationMs` that a press at `x` on the line stands for.
    static std::int64_t momentAt(int x, std::int64_t durationMs);
    /// What the line and its label can cover, in playfield pixels.
    static Rect area();

    /// Draws the line and the label within the target's area.
    void draw(const FrameTarget& target, const GlyphFont& font) const;
};

} // namespace vintor
