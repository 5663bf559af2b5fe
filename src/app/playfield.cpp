#include "playfield.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vintor {

namespace {

/// The widget keeps 800 x 600 logical pixels at any screen scale, so a logical position is a
/// surface pixel; fractional scales can report fractions, which belong to the pixel they fall in.
QPoint surfacePixel(const QMouseEvent& event) {
    const QPointF position = event.position();
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

} // namespace

Playfield::Playfield(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("playfield"));
    setFixedSize(surfaceWidth, surfaceHeight);
    // Every paint covers the whole widget with the surface, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Menu highlights follow the pointer without a button held.
    setMouseTracking(true);
}

void Playfield::start() {
    surface = QImage(surfaceWidth, surfaceHeight, surfaceFormat);
    surface.fill(Qt::black);
}

bool Playfield::canDraw() const {
    return started() && isVisible();
}

void Playfield::present(const QRegion& changed) {
    update(changed);
}

void Playfield::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!started()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The painter is clipped to the parts asked for; the window keeps the rest as it was.
    painter.drawImage(rect(), surface);
}

void Playfield::mousePressEvent(QMouseEvent* event) {
    emit pressed(surfacePixel(*event));
}

void Playfield::mouseMoveEvent(QMouseEvent* event) {
    emit moved(surfacePixel(*event));
}

} // namespace vintor
