/*
 * Converts palette colours to Qt colours and wraps QPainter so that every motif is built from the
 * same few path helpers and pen styles. The shape helpers only build and return QPainterPath
 * values. Each Draw function sets its own pen and brush before drawing, so no call depends on what
 * the previous one left in the painter.
 */
#include "pictures/generator/Drawing.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

namespace tandolo {

// Format_RGB32 has no alpha channel, so the ground colour covers every pixel.
QImage NewTile(Colour ground) {
    QImage tile(TileSize, TileSize, QImage::Format_RGB32);
    tile.fill(QColorOf(ground));
    return tile;
}

// The palette value is read as a QRgb, and fromRgb uses only its red, green and blue bytes.
QColor QColorOf(Colour colour) {
    return QColor::fromRgb(static_cast<QRgb>(RgbOf(colour)));
}

void DrawOutlined(QPainter& painter, const QPainterPath& shape, Colour fill, qreal outline) {
    painter.setPen(QPen(Qt::black, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColorOf(fill));
    painter.drawPath(shape);
}

void DrawPlain(QPainter& painter, const QPainterPath& shape, Colour fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColorOf(fill));
    painter.drawPath(shape);
}

// The black pen is 4 units wider and drawn first, then the colour is drawn on top. This leaves 2
// units of black on each side: a width-3 stroke ends up 7 wide with a 3-wide coloured core.
void DrawStroke(QPainter& painter, const QPainterPath& path, qreal width, Colour colour) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, width + 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(QColorOf(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

void DrawLine(QPainter& painter, const QPainterPath& path, qreal width, Colour colour) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColorOf(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QPainterPath AnimalMouth(QPointF nose, qreal drop) {
    const QPointF end(nose.x(), nose.y() + drop);
    QPainterPath mouth;
    mouth.moveTo(nose);
    mouth.lineTo(end);
    // Two curves start from the end of the drop, one ending 9 to the left and one 9 to the right.
    // Each bows down through a control point 4 units lower.
    mouth.quadTo(end.x() - 5, end.y() + 4, end.x() - 9, end.y());
    mouth.moveTo(end);
    mouth.quadTo(end.x() + 5, end.y() + 4, end.x() + 9, end.y());
    return mouth;
}

QPainterPath Circle(QPointF centre, qreal radius) {
    return Ellipse(centre, radius, radius);
}

QPainterPath Ellipse(QPointF centre, qreal radiusX, qreal radiusY) {
    QPainterPath path;
    path.addEllipse(centre, radiusX, radiusY);
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the figure open; closing it joins the last point to the first, so the
    // outline runs all the way round.
    path.closeSubpath();
    return path;
}

QPainterPath Rect(qreal left, qreal top, qreal width, qreal height, qreal corner) {
    QPainterPath path;
    // A corner of 0 or less gives square corners.
    if (corner > 0.0) {
        path.addRoundedRect(QRectF(left, top, width, height), corner, corner);
    } else {
        path.addRect(QRectF(left, top, width, height));
    }
    return path;
}

// The shapes are united one by one, starting from an empty path. simplified() then merges the
// result into non-overlapping subpaths, so an outline stroked around it follows only the outer
// border.
QPainterPath Unite(std::initializer_list<QPainterPath> shapes) {
    QPainterPath result;
    for (const QPainterPath& shape : shapes) {
        result = result.united(shape);
    }
    return result.simplified();
}

// The ellipse is built at the origin, then rotated and moved, so it turns about its own centre.
// Because y points down, positive degrees turn it clockwise on screen.
QPainterPath TiltedEllipse(QPointF centre, qreal radiusX, qreal radiusY, qreal degrees) {
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(degrees);
    return turn.map(Ellipse(QPointF(0, 0), radiusX, radiusY));
}

// The pupil has half the eye's radius and is shifted sideways by lookX.
void DrawEye(QPainter& painter, QPointF centre, qreal radius, qreal lookX) {
    DrawOutlined(painter, Circle(centre, radius), Colour::White, 1.0);
    DrawPlain(painter, Circle(centre + QPointF(lookX, 0), radius * 0.5), Colour::Black);
}

} // namespace tandolo
