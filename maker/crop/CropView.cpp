#include "maker/crop/CropView.h"

#include "picturefiles/PicturePlaces.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tandolo {

namespace {

// Half the side of a corner's handle; also the room kept round the photo.
constexpr int Handle = 5;
// How far from a corner the pointer still takes it, and a finger, which
// covers more than the corner's handle.
constexpr double CornerReach = 10.0;
constexpr double FingerCornerReach = 24.0;

} // namespace

CropView::CropView(QImage upright, const PhotoCrop& crop, QWidget* parent)
    : QWidget(parent), upright_(std::move(upright)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Foto mit dem Ausschnitt"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    SetCrop(crop);
}

PhotoCrop CropView::Crop() const {
    const PhotoCrop centred{turns_, QRectF()};
    if (square_ == CropSquare(centred, turned_)) {
        return centred;
    }
    return CropOf(square_, turned_, turns_);
}

void CropView::SetCrop(const PhotoCrop& crop) {
    turns_ = Turned(PhotoCrop{}, crop.quarterTurns).quarterTurns;
    turned_ = TurnedSize(upright_.size(), turns_);
    square_ = CropSquare(crop, turned_);
    Layout();
    update();
    emit CropChanged();
}

void CropView::Turn(int quarterTurns) {
    SetCrop(Turned(Crop(), quarterTurns));
}

QRectF CropView::SquareOnScreen() const {
    const double scale = photoRect_.width() / std::max(1, turned_.width());
    return {photoRect_.x() + square_.x() * scale, photoRect_.y() + square_.y() * scale,
            square_.width() * scale, square_.height() * scale};
}

QSize CropView::sizeHint() const {
    return {560, 420};
}

QSize CropView::minimumSizeHint() const {
    return {200, 150};
}

QPointF CropView::ToPhoto(QPointF onScreen) const {
    const double scale = photoRect_.width() / std::max(1, turned_.width());
    return (onScreen - photoRect_.topLeft()) / (scale > 0 ? scale : 1.0);
}

int CropView::CornerAt(QPointF onScreen, double reach) const {
    const QRectF square = SquareOnScreen();
    const QPointF corners[] = {square.topLeft(), square.topRight(), square.bottomRight(),
                               square.bottomLeft()};
    int nearest = -1;
    double nearestDistance = reach;
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF offset = onScreen - corners[corner];
        const double distance = std::max(std::abs(offset.x()), std::abs(offset.y()));
        if (distance <= nearestDistance) {
            nearest = corner;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int CropView::MinimumSide() const {
    return std::min({PictureSide, turned_.width(), turned_.height()});
}

int CropView::Step() const {
    return std::max(1, std::min(turned_.width(), turned_.height()) / 50);
}

void CropView::SetSquare(QRect square) {
    const int side = std::clamp(square.width(), MinimumSide(),
                                std::max(1, std::min(turned_.width(), turned_.height())));
    const int left = std::clamp(square.x(), 0, std::max(0, turned_.width() - side));
    const int top = std::clamp(square.y(), 0, std::max(0, turned_.height() - side));
    const QRect kept(left, top, side, side);
    if (kept != square_) {
        square_ = kept;
        update();
        emit CropChanged();
    }
}

void CropView::MoveBy(int dx, int dy) {
    SetSquare(square_.translated(dx, dy));
}

void CropView::Grow(int pixels) {
    const int side = std::clamp(square_.width() + pixels, MinimumSide(),
                                std::min(turned_.width(), turned_.height()));
    const double centreX = square_.x() + square_.width() / 2.0;
    const double centreY = square_.y() + square_.height() / 2.0;
    SetSquare(QRect(static_cast<int>(std::lround(centreX - side / 2.0)),
                    static_cast<int>(std::lround(centreY - side / 2.0)), side, side));
}

void CropView::Layout() {
    const QRectF room = QRectF(rect()).adjusted(Handle, Handle, -Handle, -Handle);
    if (turned_.isEmpty() || room.width() <= 0 || room.height() <= 0) {
        photoRect_ = QRectF();
        shown_ = QImage();
        return;
    }
    const double scale = std::min(room.width() / turned_.width(), room.height() / turned_.height());
    const QSizeF size(turned_.width() * scale, turned_.height() * scale);
    photoRect_ = QRectF(room.center() - QPointF(size.width(), size.height()) / 2, size);
    // Scaled once here rather than at every paint; turning the small copy
    // costs next to nothing.
    const double ratio = devicePixelRatioF();
    const QSize pixels =
        TurnedSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * ratio))),
                         std::max(1, static_cast<int>(std::lround(size.height() * ratio)))),
                   turns_);
    shown_ = upright_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .transformed(QTransform().rotate(90.0 * turns_));
    shown_.setDevicePixelRatio(ratio);
}

void CropView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(photoRect_, shown_);
    const QRectF square = SquareOnScreen();
    // Dims what the picture leaves out.
    QPainterPath outside;
    outside.addRect(photoRect_);
    outside.addRect(square);
    painter.fillPath(outside, QColor(0, 0, 0, 150));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(square);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(square);
    for (const QPointF corner :
         {square.topLeft(), square.topRight(), square.bottomRight(), square.bottomLeft()}) {
        const QRectF handle(corner - QPointF(Handle, Handle), QSizeF(2 * Handle, 2 * Handle));
        painter.fillRect(handle, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(handle);
    }

    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CropView::resizeEvent(QResizeEvent*) {
    Layout();
}

void CropView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    BeginDrag(event->position(), CornerReach);
    UpdateCursor(event->position());
}

void CropView::BeginDrag(QPointF at, double reach) {
    const int corner = CornerAt(at, reach);
    if (corner >= 0) {
        // The opposite corner stays where it is.
        growth_ = QPoint(corner == 1 || corner == 2 ? 1 : -1, corner >= 2 ? 1 : -1);
        anchor_ = QPointF(growth_.x() > 0 ? square_.left() : square_.left() + square_.width(),
                          growth_.y() > 0 ? square_.top() : square_.top() + square_.height());
        drag_ = Drag::Resize;
    } else if (photoRect_.contains(at)) {
        if (!SquareOnScreen().contains(at)) {
            // A click beside the square brings the square there.
            const QPointF centre = ToPhoto(at);
            SetSquare(QRect(static_cast<int>(std::lround(centre.x() - square_.width() / 2.0)),
                            static_cast<int>(std::lround(centre.y() - square_.height() / 2.0)),
                            square_.width(), square_.height()));
        }
        grab_ = ToPhoto(at) - QPointF(square_.topLeft());
        drag_ = Drag::Move;
    }
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
    DragTo(event->position());
    UpdateCursor(event->position());
}

void CropView::DragTo(QPointF onScreen) {
    const QPointF at = ToPhoto(onScreen);
    switch (drag_) {
    case Drag::Move: {
        const QPointF corner = at - grab_;
        SetSquare(QRect(static_cast<int>(std::lround(corner.x())),
                        static_cast<int>(std::lround(corner.y())), square_.width(),
                        square_.height()));
        break;
    }
    case Drag::Resize: {
        const double wide = (at.x() - anchor_.x()) * growth_.x();
        const double high = (at.y() - anchor_.y()) * growth_.y();
        const double roomX = growth_.x() > 0 ? turned_.width() - anchor_.x() : anchor_.x();
        const double roomY = growth_.y() > 0 ? turned_.height() - anchor_.y() : anchor_.y();
        const int side =
            std::clamp(static_cast<int>(std::lround(std::max(wide, high))), MinimumSide(),
                       std::max(MinimumSide(), static_cast<int>(std::min(roomX, roomY))));
        const double left = growth_.x() > 0 ? anchor_.x() : anchor_.x() - side;
        const double top = growth_.y() > 0 ? anchor_.y() : anchor_.y() - side;
        SetSquare(QRect(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                        side, side));
        break;
    }
    case Drag::None:
        break;
    }
}

void CropView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        drag_ = Drag::None;
    }
    UpdateCursor(event->position());
}

// Fingers are taken here rather than as the mouse Qt makes of the first one,
// so that a second finger pinches.
bool CropView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept();
        Touch(static_cast<const QTouchEvent&>(*event));
        return true;
    case QEvent::TouchCancel:
        drag_ = Drag::None;
        pinching_ = false;
        return true;
    default:
        return QWidget::event(event);
    }
}

void CropView::Touch(const QTouchEvent& event) {
    std::vector<QPointF> down;
    bool pressed = false;
    for (const QEventPoint& point : event.points()) {
        if (point.state() != QEventPoint::Released) {
            down.push_back(point.position());
        }
        pressed = pressed || point.state() == QEventPoint::Pressed;
    }
    if (down.empty()) {
        drag_ = Drag::None;
        pinching_ = false;
        return;
    }
    if (down.size() >= 2) {
        if (!pinching_ || pressed) {
            pinching_ = true;
            drag_ = Drag::None;
            pinchDistance_ = std::max(1.0, QLineF(down[0], down[1]).length());
            pinchMiddle_ = ToPhoto((down[0] + down[1]) / 2.0);
            pinchSquare_ = square_;
            return;
        }
        Pinch(down[0], down[1]);
        return;
    }
    if (pinching_) {
        return;
    }
    if (event.type() == QEvent::TouchBegin) {
        setFocus(Qt::MouseFocusReason);
        BeginDrag(down.front(), FingerCornerReach);
    } else {
        DragTo(down.front());
    }
}

// The square keeps under the fingers: its side grows and shrinks with their
// distance, and it moves with their middle.
void CropView::Pinch(QPointF first, QPointF second) {
    const double factor = QLineF(first, second).length() / pinchDistance_;
    const int side = static_cast<int>(std::lround(pinchSquare_.width() * factor));
    const QPointF moved = ToPhoto((first + second) / 2.0) - pinchMiddle_;
    const QPointF centre = QRectF(pinchSquare_).center() + moved;
    const int kept = std::clamp(side, MinimumSide(), std::min(turned_.width(), turned_.height()));
    SetSquare(QRect(static_cast<int>(std::lround(centre.x() - kept / 2.0)),
                    static_cast<int>(std::lround(centre.y() - kept / 2.0)), kept, kept));
}

void CropView::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    // Turned forward, the wheel zooms in, as in a viewer: the picture shows
    // less of the photo, larger.
    Grow(-notches * 2 * Step());
}

void CropView::keyPressEvent(QKeyEvent* event) {
    const int step = Step() * (event->modifiers() & Qt::ShiftModifier ? 5 : 1);
    switch (event->key()) {
    case Qt::Key_Left:
        MoveBy(-step, 0);
        break;
    case Qt::Key_Right:
        MoveBy(step, 0);
        break;
    case Qt::Key_Up:
        MoveBy(0, -step);
        break;
    case Qt::Key_Down:
        MoveBy(0, step);
        break;
    // + zooms in: a smaller square, so the face fills more of the picture.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Grow(-2 * Step());
        break;
    case Qt::Key_Minus:
        Grow(2 * Step());
        break;
    case Qt::Key_R:
        Turn(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CropView::UpdateCursor(QPointF onScreen) {
    if (drag_ == Drag::Move) {
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    const int corner = drag_ == Drag::Resize ? (growth_.x() == growth_.y() ? 0 : 1)
                                             : CornerAt(onScreen, CornerReach);
    if (corner == 0 || corner == 2) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (corner == 1 || corner == 3) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (SquareOnScreen().contains(onScreen)) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

} // namespace tandolo
