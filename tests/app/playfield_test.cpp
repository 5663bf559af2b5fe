#include "app/playfield.h"
#include "media/image_list.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace vintor {
namespace {

constexpr QRgb fieldColour = qRgb(0, 0, 255);
constexpr QRgb cornerColour = qRgb(255, 0, 0);
constexpr QRgb repaintColour = qRgb(0, 255, 0);

/// A playfield away from its window's corner whose frame is one colour with the field's
/// top-left pixel marked and a picture at `pictureAt`.
class OffsetPlayfield : public testing::Test {
protected:
    static constexpr QPoint fieldAt{30, 40};
    static constexpr QPoint pictureAt{200, 300};

    OffsetPlayfield() : picture(pictures.entryByName("lifes")), field(&window, frame) {
        paintFrame(fieldColour);
        window.resize(900, 700);
        field.move(fieldAt);
        window.show();
        field.start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        repaint();
    }

    /// The whole frame in `colour`, with the picture and the marked corner over it.
    void paintFrame(QRgb colour) {
        const PixelRows rows = frame.rows();
        for (int y = 0; y < rows.height; ++y) {
            std::fill_n(rows.row(y), rows.width, colour);
        }
        pictures.pictureSet().draw(rows, picture.index, 0, pictureAt.x(), pictureAt.y(),
                                   FrameBuffer::whole);
        rows.row(0)[0] = cornerColour;
    }

    void repaint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    /// The window as its image holds it.
    QImage shown() const { return window.screen()->grabWindow(window.winId()).toImage(); }

    ImageList pictures;
    const ImageEntry& picture;
    FrameBuffer frame;
    QWidget window;
    Playfield field;
};

// Catches a frame or a picture drawn at the window's corner instead of the field's, or
// spilling out of the field onto the rest of the window.
TEST_F(OffsetPlayfield, DrawsTheFrameWhereTheFieldLies) {
    const QImage image = shown();
    const QRect pictureArea(fieldAt + pictureAt,
                            QSize(picture.frameWidth(), picture.frameHeight()));
    QImage expected(pictureArea.size(), QImage::Format_RGB32);
    expected.fill(fieldColour);
    pictures.draw(picture, expected, 0, 0, 0);
    EXPECT_EQ(image.copy(pictureArea).convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(image.pixel(fieldAt), cornerColour);
    EXPECT_EQ(image.pixel(fieldAt + QPoint(1, 1)), fieldColour);
    EXPECT_EQ(image.pixel(fieldAt + QPoint(799, 599)), fieldColour);
    for (const QPoint outside :
         {fieldAt - QPoint(1, 1), fieldAt + QPoint(800, 600), QPoint(0, 0)}) {
        EXPECT_NE(image.pixel(outside), fieldColour) << outside.x() << "," << outside.y();
    }
}

// Catches a present that redraws the whole field, or leaves the changed part as it was.
TEST_F(OffsetPlayfield, RedrawsOnlyWhatChanged) {
    const QRegion changed = QRegion(100, 100, 20, 10) + QRegion(300, 400, 5, 5);
    paintFrame(repaintColour);
    field.present(changed);
    repaint();
    const QImage image = shown();
    for (const QPoint inside : {QPoint(100, 100), QPoint(119, 109), QPoint(304, 404)}) {
        EXPECT_EQ(image.pixel(fieldAt + inside), repaintColour) << inside.x() << "," << inside.y();
    }
    for (const QPoint outside : {QPoint(99, 100), QPoint(120, 109), QPoint(305, 404)}) {
        EXPECT_EQ(image.pixel(fieldAt + outside), fieldColour) << outside.x() << "," << outside.y();
    }
}

// Catches a still frame that still costs a repaint.
TEST_F(OffsetPlayfield, AnUnchangedFrameIsNotDrawn) {
    paintFrame(repaintColour);
    field.present(QRegion());
    repaint();
    EXPECT_EQ(shown().pixel(fieldAt + QPoint(100, 100)), fieldColour);
}

} // namespace
} // namespace vintor
