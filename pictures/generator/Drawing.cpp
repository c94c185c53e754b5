#include "Drawing.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

namespace tandolo::pictures {

QImage newTile(Colour ground) {
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    tile.fill(qColour(ground));
    return tile;
}

QColor qColour(Colour colour) {
    return QColor::fromRgb(static_cast<QRgb>(rgbOf(colour)));
}

void drawOutlined(QPainter& painter, const QPainterPath& shape, Colour fill, qreal outline) {
    painter.setPen(QPen(Qt::black, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(qColour(fill));
    painter.drawPath(shape);
}

void drawPlain(QPainter& painter, const QPainterPath& shape, Colour fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(fill));
    painter.drawPath(shape);
}

void drawStroke(QPainter& painter, const QPainterPath& path, qreal width, Colour colour) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, width + 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(qColour(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

void drawLine(QPainter& painter, const QPainterPath& path, qreal width, Colour colour) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(qColour(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QPainterPath animalMouth(QPointF nose, qreal drop) {
    const QPointF end(nose.x(), nose.y() + drop);
    QPainterPath mouth;
    mouth.moveTo(nose);
    mouth.lineTo(end);
    mouth.quadTo(end.x() - 5, end.y() + 4, end.x() - 9, end.y());
    mouth.moveTo(end);
    mouth.quadTo(end.x() + 5, end.y() + 4, end.x() + 9, end.y());
    return mouth;
}

QPainterPath circle(QPointF centre, qreal radius) {
    return ellipse(centre, radius, radius);
}

QPainterPath ellipse(QPointF centre, qreal radiusX, qreal radiusY) {
    QPainterPath path;
    path.addEllipse(centre, radiusX, radiusY);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath rect(qreal left, qreal top, qreal width, qreal height, qreal corner) {
    QPainterPath path;
    if (corner > 0.0) {
        path.addRoundedRect(QRectF(left, top, width, height), corner, corner);
    } else {
        path.addRect(QRectF(left, top, width, height));
    }
    return path;
}

QPainterPath unite(std::initializer_list<QPainterPath> shapes) {
    QPainterPath result;
    for (const QPainterPath& shape : shapes) {
        result = result.united(shape);
    }
    return result.simplified();
}

QPainterPath tiltedEllipse(QPointF centre, qreal radiusX, qreal radiusY, qreal degrees) {
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(degrees);
    return turn.map(ellipse(QPointF(0, 0), radiusX, radiusY));
}

void drawEye(QPainter& painter, QPointF centre, qreal radius, qreal lookX) {
    drawOutlined(painter, circle(centre, radius), Colour::White, 1.0);
    drawPlain(painter, circle(centre + QPointF(lookX, 0), radius * 0.5), Colour::Black);
}

} // namespace tandolo::pictures
