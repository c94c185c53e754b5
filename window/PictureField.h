#pragma once

#include "game/WindowOperations.h"

#include <QFrame>
#include <QImage>

namespace tandolo {

// A picture box of the board: shows its picture unscaled at the top-left of
// its client area, inside a 2-pixel sunken edge (style 1) or without one
// (style 0, the client area then covers the whole field).
class PictureField final : public QFrame, public Field {
    Q_OBJECT

public:
    PictureField(std::int16_t number, QWidget* parent);

    std::int16_t Number() const { return number_; }
    const QImage& Picture() const { return picture_; }
    // Replaces the picture and paints it before returning.
    void SetPicture(QImage picture);
    void SetBorderStyle(std::int16_t style);
    std::int16_t BorderStyle() const { return borderStyle_; }
    // Draws the field, edge and picture alike, scaled by the factor: whole
    // factors make each picture pixel a square block, others scale smoothly.
    void SetScale(double factor);

signals:
    // The left button was pressed and released over the field.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::int16_t number_;
    std::int16_t borderStyle_ = 1;
    double scale_ = 1.0;
    bool pressed_ = false;
    QImage picture_;
};

} // namespace tandolo
