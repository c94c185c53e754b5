#include "maker/window/PlaceTile.h"

#include "picturefiles/PicturePlaces.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace tandolo {

namespace {

constexpr int Margin = 4; // room for the mark of the chosen place
constexpr int MarkWidth = 3;
constexpr QRgb LookAlikeRed = qRgb(200, 0, 0);

constexpr TileState AllStates[] = {TileState::Shipped, TileState::Own, TileState::New,
                                   TileState::Removed, TileState::Converting};

QString Text(TileState state) {
    switch (state) {
    case TileState::Shipped:
        return QStringLiteral("mitgeliefert");
    case TileState::Own:
        return QStringLiteral("eigenes Bild");
    case TileState::New:
        return QStringLiteral("neu");
    case TileState::Removed:
        return QStringLiteral("wird entfernt");
    case TileState::Converting:
        return QStringLiteral("in Arbeit …");
    }
    return {};
}

QString LookAlikeText() {
    return QStringLiteral("zu ähnlich");
}

// A small loudspeaker on a light disc in the picture's corner: the place
// has a spoken name.
void DrawSpeaker(QPainter& painter, const QRect& picture) {
    constexpr int Side = 20;
    const QRectF disc(picture.right() + 1 - Side - 2, picture.top() + 2, Side, Side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(disc);
    const QPointF o = disc.topLeft();
    const QPolygonF speaker({o + QPointF(4, 8), o + QPointF(7, 8), o + QPointF(11, 4),
                             o + QPointF(11, 16), o + QPointF(7, 12), o + QPointF(4, 12)});
    painter.setBrush(QColor(40, 40, 40));
    painter.drawPolygon(speaker);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(o + QPointF(9, 6), QSizeF(6, 8)), -60 * 16, 120 * 16);
    painter.restore();
}

} // namespace

PlaceTile::PlaceTile(int place, QWidget* parent) : QAbstractButton(parent), place_(place) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setText(PlaceCaption(place));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlaceTile::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QString PlaceTile::StateText() const {
    return Text(state_);
}

void PlaceTile::SetState(TileState state) {
    state_ = state;
    Describe();
}

void PlaceTile::SetLookAlike(const QString& otherPlace) {
    lookAlike_ = otherPlace;
    Describe();
}

void PlaceTile::SetNamed(bool named) {
    if (named_ != named) {
        named_ = named;
        Describe();
    }
}

void PlaceTile::Describe() {
    QString description = StateText();
    if (named_) {
        description += QStringLiteral(", mit Namen");
    }
    if (LooksAlike()) {
        description += QStringLiteral(", sieht aus wie %1").arg(lookAlike_);
    }
    setToolTip(QStringLiteral("%1: %2").arg(text(), description));
    setAccessibleDescription(description);
    update();
}

void PlaceTile::SetDropTarget(bool target) {
    if (dropTarget_ != target) {
        dropTarget_ = target;
        update();
    }
}

void PlaceTile::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the two has chosen the place; the second only opens
    // it, rather than unchoosing it again.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit Opened();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void PlaceTile::nextCheckState() {
    setChecked(true);
}

QSize PlaceTile::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    int width = std::max(PictureSide, QFontMetrics(bold).horizontalAdvance(text()));
    for (TileState state : AllStates) {
        width = std::max(width, fontMetrics().horizontalAdvance(Text(state)));
    }
    width = std::max(width, fontMetrics().horizontalAdvance(LookAlikeText()));
    return {width + 2 * Margin, PictureSide + 2 * fontMetrics().height() + 3 * Margin};
}

void PlaceTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect pictureRect((width() - PictureSide) / 2, Margin, PictureSide, PictureSide);
    if (isChecked() || dropTarget_) {
        painter.fillRect(pictureRect.adjusted(-MarkWidth, -MarkWidth, MarkWidth, MarkWidth),
                         palette().color(QPalette::Highlight));
    }
    // The picture unscaled, as a field of the game shows it.
    painter.drawImage(pictureRect.topLeft(), picture_, QRect(0, 0, PictureSide, PictureSide));
    if (LooksAlike()) {
        painter.setPen(QPen(QColor(LookAlikeRed), 2));
        painter.drawRect(QRectF(pictureRect).adjusted(-2, -2, 2, 2));
    }
    if (named_) {
        DrawSpeaker(painter, pictureRect);
    }

    const int lineHeight = fontMetrics().height();
    QRect textRect(0, pictureRect.bottom() + 1 + Margin, width(), lineHeight);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text());
    painter.setFont(font());
    if (LooksAlike()) {
        painter.setPen(QColor(LookAlikeRed));
    }
    painter.drawText(textRect.translated(0, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     LooksAlike() ? LookAlikeText() : StateText());

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace tandolo
