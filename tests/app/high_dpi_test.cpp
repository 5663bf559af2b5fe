#include "app/playfield.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

// Runs on a screen scaled by two (set up in CMake), where Qt reports fractional logical
// positions and paints through device pixels.
class HighDpiPlayfield : public testing::Test {
protected:
    /// The frame: black with its bottom-right pixel red.
    HighDpiPlayfield() : field(&window, frame) {
        frame.rows().row(599)[799] = rgb(255, 0, 0);
        window.show();
        field.start();
    }

    FrameBuffer frame;
    QWidget window;
    Playfield field;
};

// Catches a playfield that grows with the screen scale instead of keeping its logical size.
TEST_F(HighDpiPlayfield, KeepsItsLogicalSizeOnAScaledScreen) {
    ASSERT_EQ(field.devicePixelRatio(), 2);
    EXPECT_EQ(field.size(), QSize(800, 600));
}

/// The field rendered into an image of the scaled screen's pixels, as a paint of the window
/// goes.
QImage renderedAtScale(Playfield& field) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    field.render(&image);
    return image;
}

// Catches a frame drawn at its own size into a corner of the scaled window, or smoothed: in an
// image of the screen's pixels and in a grab of the field.
TEST_F(HighDpiPlayfield, ScalesTheWholeFrameUp) {
    for (const QImage& shown : {renderedAtScale(field), field.grab().toImage()}) {
        ASSERT_EQ(shown.size(), QSize(1600, 1200));
        for (const QPoint device : {QPoint(1598, 1198), QPoint(1599, 1199)}) {
            EXPECT_EQ(shown.pixel(device), qRgb(255, 0, 0)) << device.x() << "," << device.y();
        }
        EXPECT_EQ(shown.pixel(1597, 1197), qRgb(0, 0, 0));
    }
}

// Catches fractional positions rounded into the neighbouring surface pixel, which would move
// shots and hot-box edges by one.
TEST_F(HighDpiPlayfield, MapsPointerPositionsToSurfacePixels) {
    std::vector<QPoint> presses;
    QObject::connect(&field, &Playfield::pressed, [&](QPoint at) { presses.push_back(at); });
    const QPointF at(399.5, 300.5);
    QMouseEvent press(QEvent::MouseButtonPress, at, field.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
    EXPECT_EQ(presses, std::vector<QPoint>{QPoint(399, 300)});
}

} // namespace
} // namespace vintor
