#include "Drawing.h"
#include "Motifs.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace tandolo::pictures {

namespace {

QPointF polar(QPointF centre, qreal radius, qreal degrees) {
    const qreal radians = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

// Points alternate between the outer and the inner radius.
QPainterPath spikes(QPointF centre, int points, qreal outer, qreal inner) {
    QPolygonF corners;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal degrees = -90.0 + 180.0 * i / points;
        corners << polar(centre, i % 2 == 0 ? outer : inner, degrees);
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

} // namespace

void drawSun(QPainter& painter) {
    const QPointF centre(40, 40);
    drawOutlined(painter, spikes(centre, 12, 37, 24), Colour::Yellow);
    drawOutlined(painter, circle(centre, 22), Colour::Yellow);
    drawPlain(painter, circle({33, 36}, 2.5), Colour::Black);
    drawPlain(painter, circle({47, 36}, 2.5), Colour::Black);
    QPainterPath smile;
    smile.moveTo(31, 45);
    smile.quadTo(40, 54, 49, 45);
    drawLine(painter, smile);
}

void drawStar(QPainter& painter) {
    drawOutlined(painter, spikes({40, 43}, 5, 36, 15), Colour::Yellow);
    drawPlain(painter, tiltedEllipse({33, 32}, 2, 4, 30), Colour::White);
}

void drawHeart(QPainter& painter) {
    QPainterPath heart;
    heart.moveTo(40, 72);
    heart.cubicTo(12, 52, 2, 34, 10, 20);
    heart.cubicTo(18, 6, 36, 8, 40, 24);
    heart.cubicTo(44, 8, 62, 6, 70, 20);
    heart.cubicTo(78, 34, 68, 52, 40, 72);
    drawOutlined(painter, heart, Colour::Pink);
    drawPlain(painter, tiltedEllipse({22, 26}, 4, 7, 40), Colour::White);
}

} // namespace tandolo::pictures
