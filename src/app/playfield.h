#pragma once

#include "field_scaling.h"
#include "frame/frame_buffer.h"
#include "game/sprite_engine.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <vector>

namespace vintor {

/// The playfield display: shows the frame buffer that the frame tick composes, again where it
/// changed, and takes the pointer events of the playfield. Made larger than the field, as on a
/// full screen, it shows the field scaled up and centred on black.
class Playfield : public QWidget {
    Q_OBJECT
public:
    static constexpr int surfaceWidth = playfieldWidth;
    static constexpr int surfaceHeight = playfieldHeight;
    /// The frame buffer's pixels as the desktop names them.
    static constexpr QImage::Format surfaceFormat = QImage::Format_RGB32;

    /// Shows `frame`, which outlives the playfield.
    Playfield(QWidget* parent, const FrameBuffer& frame);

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
    /// The surface pixel under a pointer event.
    QPoint surfacePixel(const QMouseEvent& event) const;

    /// The frame buffer's own memory, read in place.
    const QImage frame;
    bool isStarted = false;
    FieldScaling fieldScaling;
};

/// The same pixels as a region of the playfield.
QRegion regionOf(const std::vector<Rect>& area);

} // namespace vintor
