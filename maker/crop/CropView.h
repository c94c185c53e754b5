#pragma once

#include "maker/picture/PhotoCrop.h"

#include <QImage>
#include <QWidget>

namespace tandolo {

// A photo with the square that becomes the picture. The square is dragged
// with the mouse, and a corner of it changes its size; the arrow keys move it
// (with Shift further), + and - change its size, R turns the photo clockwise
// (with Shift anticlockwise). The square stays inside the photo.
class CropView final : public QWidget {
    Q_OBJECT

public:
    CropView(QImage upright, const PhotoCrop& crop, QWidget* parent = nullptr);

    PhotoCrop Crop() const;
    void SetCrop(const PhotoCrop& crop);
    // By quarter turns, clockwise; the square keeps to the same part.
    void Turn(int quarterTurns);
    // Where the photo and the square are drawn, in the view's coordinates.
    QRectF PhotoOnScreen() const { return photoRect_; }
    QRectF SquareOnScreen() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CropChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize };

    QPointF ToPhoto(QPointF onScreen) const;
    // The corner of the square near that point of the view, or -1.
    int CornerAt(QPointF onScreen) const;
    void SetSquare(QRect square);
    void MoveBy(int dx, int dy);
    // Grows (positive) or shrinks the square around its centre.
    void Grow(int pixels);
    int MinimumSide() const;
    int Step() const;
    void Layout();
    void UpdateCursor(QPointF onScreen);

    QImage upright_;
    int turns_ = 0;
    QSize turned_;
    QRect square_; // in pixels of the turned photo
    QImage shown_; // the turned photo as drawn, in device pixels
    QRectF photoRect_;

    Drag drag_ = Drag::None;
    QPointF grab_;   // pointer's offset from the square's corner when moving
    QPointF anchor_; // the fixed corner while resizing, in photo pixels
    QPoint growth_;  // the direction the moving corner grows in
};

} // namespace tandolo
