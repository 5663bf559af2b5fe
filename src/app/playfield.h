#pragma once

#include "field_scaling.h"
#include "game/sprite_engine.h"
#include "media/frame_target.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <functional>

namespace vintor {

/// The playfield display: the game's field of pixels that the frame tick's picture is drawn into
/// where it changed, and the pointer events of the playfield. Made larger than the field, as on
/// a full screen, it shows the field scaled up and centred on black.
class Playfield : public QWidget {
    Q_OBJECT
public:
    static constexpr int surfaceWidth = playfieldWidth;
    static constexpr int surfaceHeight = playfieldHeight;
    /// Pixels that pictures are converted to and frames are drawn in.
    static constexpr QImage::Format surfaceFormat = QImage::Format_RGB32;

    /// Draws the current frame within a target's area.
    using FramePainter = std::function<void(const FrameTarget&)>;

    Playfield(QWidget* parent, FramePainter paintFrame);

    /// The window is shown: from now on the field shows frames, black until the first.
    void start();
    bool started() const { return isStarted; }
    /// Frames are shown and the window is on screen.
    bool canDraw() const;
    /// Asks for the frame to be drawn again where it changed.
    void present(const QRegion& changed);

signals:
    /// Pointer positions in surface pixels; a press beside a scaled field is none.
    void pressed(QPoint position);
    void moved(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The window's own image when this paint goes straight into it pixel for pixel, with the
    /// field's top-left corner in it; else null.
    QImage* windowImage(QPoint& origin) const;
    /// Draws the frame into a surface of the field's own and lets the painter scale it; `area`
    /// is in widget pixels.
    void paintThroughSurface(const QRegion& area);
    /// The surface pixel under a pointer event.
    QPoint surfacePixel(const QMouseEvent& event) const;

    FramePainter paintFrame;
    bool isStarted = false;
    FieldScaling fieldScaling;
    /// Made only for paints that cannot go straight into the window's image, as on a scaled
    /// screen or a scaled field; it holds the frame where the last such paint drew it.
    QImage surface;
};

} // namespace vintor
