/*
 * Draws a sun, a star and a heart onto the given painter, each as a fixed run of shapes at
 * hard-coded coordinates. A local helper turns an angle into a point on a circle, and another
 * builds a closed spiky polygon from those points; the sun and the star both use that polygon as
 * their body. Calls are in painting order, so each shape covers the ones drawn before it.
 */
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace tandolo {

namespace {

// Qt's y axis points down, so angles turn clockwise on screen: 90 degrees lands straight below the
// centre and -90 straight above.
QPointF Polar(QPointF centre, qreal radius, qreal degrees) {
    const qreal radians = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

// Points alternate between the outer and the inner radius.
QPainterPath Spikes(QPointF centre, int points, qreal outer, qreal inner) {
    QPolygonF corners;
    for (int i = 0; i < 2 * points; ++i) {
        // Corners are 180/points degrees apart, so 2*points corners make one full turn, even ones
        // on the outer radius; for 5 points the angles run -90, -54, -18, 18 and so on, with the
        // first tip straight up.
        const qreal degrees = -90.0 + 180.0 * i / points;
        corners << Polar(centre, i % 2 == 0 ? outer : inner, degrees);
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

} // namespace

void DrawSun(QPainter& painter) {
    const QPointF centre(40, 40);
    // The ring of spikes goes down first and the disc over it, so only the spike tips outside the
    // disc stay visible.
    DrawOutlined(painter, Spikes(centre, 12, 37, 24), Colour::Yellow);
    DrawOutlined(painter, Circle(centre, 22), Colour::Yellow);
    DrawPlain(painter, Circle({33, 36}, 2.5), Colour::Black);
    DrawPlain(painter, Circle({47, 36}, 2.5), Colour::Black);
    QPainterPath smile;
    smile.moveTo(31, 45);
    smile.quadTo(40, 54, 49, 45);
    DrawLine(painter, smile);
}

void DrawStar(QPainter& painter) {
    DrawOutlined(painter, Spikes({40, 43}, 5, 36, 15), Colour::Yellow);
    DrawPlain(painter, TiltedEllipse({33, 32}, 2, 4, 30), Colour::White);
}

void DrawHeart(QPainter& painter) {
    QPainterPath heart;
    // The path starts at the bottom tip, climbs the left lobe to the dip at (40, 24) and comes
    // down the right lobe; every control point mirrors its partner about x = 40.
    heart.moveTo(40, 72);
    heart.cubicTo(12, 52, 2, 34, 10, 20);
    heart.cubicTo(18, 6, 36, 8, 40, 24);
    heart.cubicTo(44, 8, 62, 6, 70, 20);
    heart.cubicTo(78, 34, 68, 52, 40, 72);
    DrawOutlined(painter, heart, Colour::Pink);
    DrawPlain(painter, TiltedEllipse({22, 26}, 4, 7, 40), Colour::White);
}

} // namespace tandolo
