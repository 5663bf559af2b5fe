#include "playfield.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace vintor {

namespace {

/// Pictures bound for the surface format can be copied into this image as they are.
bool takesSurfacePixels(const QImage& image) {
    return image.devicePixelRatio() == 1 && (image.format() == Playfield::surfaceFormat ||
                                             image.format() == QImage::Format_ARGB32_Premultiplied);
}

} // namespace

Playfield::Playfield(QWidget* parent, FramePainter paintFrame)
    : QWidget(parent), paintFrame(std::move(paintFrame)) {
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
    if (!started()) {
        QPainter(this).fillRect(rect(), Qt::black);
        return;
    }
    QPoint origin;
    if (!fieldScaling.identity()) {
        paintThroughSurface(event->region());
    } else if (QImage* image = windowImage(origin)) {
        paintFrame(FrameTarget(*image, origin, event->region()));
    } else {
        paintThroughSurface(event->region());
    }
}

QImage* Playfield::windowImage(QPoint& origin) const {
    // Qt paints a widget into the image it will show (the window's, or a grab's) and tells
    // where this widget lies in it; drawing there directly saves copying every frame again.
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (device == nullptr || device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    // A shared image would be copied by the first write, and the window would never see it.
    if (!takesSurfacePixels(*image) || !image->isDetached()) {
        return nullptr;
    }
    origin = -offset;
    return image;
}

void Playfield::paintThroughSurface(const QRegion& area) {
    if (surface.isNull()) {
        surface = QImage(surfaceWidth, surfaceHeight, surfaceFormat);
    }
    paintFrame(FrameTarget(surface, QPoint(), fieldScaling.toField(area)));
    QPainter painter(this);
    // The painter is clipped to the parts asked for; the window keeps the rest as it was.
    for (const QRect& beside : QRegion(rect()).subtracted(fieldScaling.shown())) {
        painter.fillRect(beside, Qt::black);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !fieldScaling.crisp());
    painter.drawImage(fieldScaling.shown(), surface);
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

} // namespace vintor
