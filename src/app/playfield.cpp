#include "playfield.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vintor {

Playfield::Playfield(QWidget* parent, const FrameBuffer& frame)
    : QWidget(parent),
      frame(reinterpret_cast<const uchar*>(frame.data()), FrameBuffer::width, FrameBuffer::height,
            FrameBuffer::width * static_cast<int>(sizeof(Pixel)), surfaceFormat) {
    setObjectName(QStringLiteral("playfield"));
    setFixedSize(surfaceWidth, surfaceHeight);
    // Every paint covers what it was asked for, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Menu highlights follow the pointer without a button held.
    setMouseTracking(true);
}

void Playfield::start() {
    isStarted = true;
    update();
}

bool Playfield::canDraw() const {
    return started() && isVisible();
}

void Playfield::present(const QRegion& changed) {
    if (!changed.isEmpty()) {
        update(fieldScaling.identity() ? changed : fieldScaling.toArea(changed));
    }
}

void Playfield::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fieldScaling = FieldScaling::fit(size());
}

void Playfield::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!started()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The painter is clipped to the parts asked for; the window keeps the rest as it was.
    for (const QRect& beside : QRegion(rect()).subtracted(fieldScaling.shown())) {
        painter.fillRect(beside, Qt::black);
    }
    if (fieldScaling.identity()) {
        // Pixel for pixel: only the changed parts are copied.
        for (const QRect& part : event->region()) {
            painter.drawImage(part, frame, part);
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !fieldScaling.crisp());
    painter.drawImage(fieldScaling.shown(), frame);
}

QPoint Playfield::surfacePixel(const QMouseEvent& event) const {
    // The widget keeps 800 x 600 logical pixels at any screen scale, so in a window a logical
    // position is a surface pixel; fractions, from fractional screen scales or a scaled field,
    // belong to the pixel they fall in.
    return fieldScaling.toField(event.position());
}

void Playfield::mousePressEvent(QMouseEvent* event) {
    const QPoint at = surfacePixel(*event);
    if (QRect(0, 0, surfaceWidth, surfaceHeight).contains(at)) {
        emit pressed(at);
    }
}

void Playfield::mouseMoveEvent(QMouseEvent* event) {
    emit moved(surfacePixel(*event));
}

QRegion regionOf(const std::vector<Rect>& area) {
    QRegion region;
    for (const Rect& part : area) {
        region += QRect(part.left, part.top, part.width, part.height);
    }
    return region;
}

} // namespace vintor
