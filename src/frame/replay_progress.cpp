#include "replay_progress.h"

#include <algorithm>

namespace vintor {

namespace {

/// The line runs from right of the loudspeaker to below the frame rate, just above the field's
/// bottom edge.
constexpr int lineLeft = ReplayProgress::lineBox.left + 1;
constexpr int lineWidth = ReplayProgress::lineBox.right - lineLeft;
constexpr int lineY = 594;
/// The played part is drawn thicker than the track it runs on.
constexpr int playedThickness = 3;
/// The label's right edge and top: right of the credit line, clear of the frame rate.
constexpr int labelRight = ReplayProgress::lineBox.right - 10;
constexpr int labelTop = 571;

constexpr Pixel trackColour = rgb(0, 0, 0);
constexpr Pixel playedColour = rgb(255, 0, 0);

/// "m:ss", minutes unbounded: a record's time is at most two hours.
std::string clockTime(std::int64_t ms) {
    constexpr std::int64_t msPerSecond = 1000;
    constexpr std::int64_t secondsPerMinute = 60;
    const std::int64_t seconds = ms / msPerSecond;
    const std::int64_t inMinute = seconds % secondsPerMinute;
    return std::to_string(seconds / secondsPerMinute) + (inMinute < 10 ? ":0" : ":") +
           std::to_string(inMinute);
}

} // namespace

ReplayProgress ReplayProgress::of(const ReplayControls& controls) {
    const std::int64_t duration = std::max<std::int64_t>(controls.durationMs(), 1);
    ReplayProgress progress;
    progress.playedWidth = static_cast<int>(controls.positionMs() * lineWidth / duration);
    progress.label = clockTime(controls.positionMs()) + " / " + clockTime(controls.durationMs());
    if (controls.speed() > ReplayControls::speeds.front()) {
        progress.label += "  ×" + std::to_string(controls.speed());
    }
    if (controls.paused()) {
        progress.label += "  ||";
    }
    return progress;
}

std::int64_t ReplayProgress::momentAt(int x, std::int64_t durationMs) {
    const int along = std::clamp(x - lineLeft, 0, lineWidth);
    return durationMs * along / lineWidth;
}

Rect ReplayProgress::area() {
    // The label's glyphs may reach a pixel or two past its advance and above its top.
    constexpr int edge = 2;
    const int top = labelTop - edge;
    return {lineBox.left, top, lineBox.right + edge + 1 - lineBox.left,
            lineY + playedThickness + 1 - top};
}

void ReplayProgress::draw(const FrameTarget& target, const GlyphFont& font) const {
    target.fillRect({lineLeft, lineY + 1, lineWidth, 1}, trackColour);
    target.fillRect({lineLeft, lineY, playedWidth, playedThickness}, playedColour);
    const std::u32string text = decodeUtf8(label);
    target.drawText(font, labelRight - font.advance(text), labelTop, text, trackColour);
}

} // namespace vintor
