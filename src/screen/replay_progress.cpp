#include "replay_progress.h"

#include "game_fonts.h"

#include <QColor>
#include <QPainter>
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

const QColor trackColour(0, 0, 0);
const QColor playedColour(255, 0, 0);

/// "m:ss", minutes unbounded: a record's time is at most two hours.
QString clockTime(std::int64_t ms) {
    constexpr std::int64_t msPerSecond = 1000;
    constexpr std::int64_t secondsPerMinute = 60;
    const std::int64_t seconds = ms / msPerSecond;
    return QStringLiteral("%1:%2")
        .arg(seconds / secondsPerMinute)
        .arg(seconds % secondsPerMinute, 2, 10, QLatin1Char('0'));
}

} // namespace

ReplayProgress ReplayProgress::of(const ReplayControls& controls) {
    const std::int64_t duration = std::max<std::int64_t>(controls.durationMs(), 1);
    ReplayProgress progress;
    progress.playedWidth = static_cast<int>(controls.positionMs() * lineWidth / duration);
    progress.label =
        clockTime(controls.positionMs()) + QStringLiteral(" / ") + clockTime(controls.durationMs());
    if (controls.speed() > ReplayControls::speeds.front()) {
        progress.label += QStringLiteral("  ×%1").arg(controls.speed());
    }
    if (controls.paused()) {
        progress.label += QStringLiteral("  ||");
    }
    return progress;
}

std::int64_t ReplayProgress::momentAt(int x, std::int64_t durationMs) {
    const int along = std::clamp(x - lineLeft, 0, lineWidth);
    return durationMs * along / lineWidth;
}

QRect ReplayProgress::area() {
    // The label's antialiased edge may reach a pixel or two past its advance.
    constexpr int edge = 2;
    return {QPoint(lineBox.left, labelTop - edge),
            QPoint(lineBox.right + edge, lineY + playedThickness)};
}

void ReplayProgress::draw(const FrameTarget& target) const {
    QPainter painter;
    target.beginPainting(painter);
    painter.fillRect(lineLeft, lineY + 1, lineWidth, 1, trackColour);
    painter.fillRect(lineLeft, lineY, playedWidth, playedThickness, playedColour);
    const QFont font = overlayFont();
    painter.setFont(font);
    painter.setPen(trackColour);
    const int left = labelRight - QFontMetrics(font).horizontalAdvance(label);
    painter.drawText(left, labelTop + windowsAscent(font), label);
}

} // namespace vintor
