#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

namespace vintor {

/// The playfield display: an 800 x 600 back surface that the frame tick draws into and
/// the window shows, and the pointer events of the playfield.
class Playfield : public QWidget {
    Q_OBJECT
public:
    static constexpr int surfaceWidth = 800;
    static constexpr int surfaceHeight = 600;
    /// Pixels that pictures are converted to and frames are drawn in.
    static constexpr QImage::Format surfaceFormat = QImage::Format_RGB32;

    explicit Playfield(QWidget* parent);

    /// Makes the back surface, cleared to black; the window calls this once it is shown.
    void start();
    bool started() const { return !surface.isNull(); }
    /// The surface exists and the window is on screen.
    bool canDraw() const;
    QImage& backSurface() { return surface; }
    /// Shows the frame just drawn where it differs from the one on screen.
    void present(const QRegion& changed);

signals:
    /// Pointer positions in surface pixels.
    void pressed(QPoint position);
    void moved(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage surface;
};

} // namespace vintor
