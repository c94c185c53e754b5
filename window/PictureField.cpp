#include "window/PictureField.h"

#include "window/FieldGrid.h"
#include "window/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace tandolo {

PictureField::PictureField(std::int16_t number, QWidget* parent) : QFrame(parent), number_(number) {
    setObjectName(QStringLiteral("Picture%1").arg(number));
    // Where the picture is smaller than the field, the window's face shows.
    setBackgroundRole(SystemColorRole(ColorCode::ButtonFace));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    SetBorderStyle(1);
}

void PictureField::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    // The game may block the event loop right after this (the pause after a
    // found pair), so the picture has to reach the screen now.
    if (isVisible()) {
        repaint();
    }
}

void PictureField::SetBorderStyle(std::int16_t style) {
    borderStyle_ = style;
    // WinPanel is the classic 2-pixel sunken edge, drawn the same in every style.
    setFrameStyle(style == 0 ? QFrame::NoFrame : (QFrame::WinPanel | QFrame::Sunken));
    if (isVisible()) {
        repaint();
    }
}

void PictureField::SetScale(double factor) {
    scale_ = factor;
    update();
}

// Drawn in the field's own 84 x 84 pixels, scaled; at factor 1 exactly as
// the frame draws itself.
void PictureField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(scale_, scale_);
    const QRect field(0, 0, FieldSize, FieldSize);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    frame.rect = field;
    style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);
    if (picture_.isNull()) {
        return;
    }
    const int edge = borderStyle_ == 0 ? 0 : 2;
    const QRect client = field.adjusted(edge, edge, -edge, -edge);
    painter.setClipRect(client);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale_ != std::floor(scale_));
    painter.drawImage(client.topLeft(), picture_);
}

void PictureField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    event->accept();
}

// A click is a press and a release of the left button, both over the field.
void PictureField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

// A press on a field that is then hidden must not turn a later release
// into a click.
void PictureField::hideEvent(QHideEvent* event) {
    pressed_ = false;
    QFrame::hideEvent(event);
}

} // namespace tandolo
