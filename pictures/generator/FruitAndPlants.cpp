#include "Drawing.h"
#include "Motifs.h"

#include <QPainter>

namespace tandolo::pictures {

void drawApple(QPainter& painter) {
    QPainterPath stem;
    stem.moveTo(40, 32);
    stem.quadTo(40, 20, 45, 12);
    drawStroke(painter, stem, 3, Colour::Brown);
    drawOutlined(painter, tiltedEllipse({55, 17}, 11, 5, -25), Colour::Green);
    drawOutlined(painter, unite({circle({28, 48}, 23), circle({52, 48}, 23), circle({40, 58}, 16)}),
                 Colour::Red);
    drawPlain(painter, tiltedEllipse({20, 42}, 4, 8, 20), Colour::White);
}

void drawTree(QPainter& painter) {
    drawOutlined(painter, rect(33, 42, 14, 34), Colour::Brown);
    drawOutlined(painter,
                 unite({circle({40, 22}, 17), circle({23, 35}, 15), circle({57, 35}, 15),
                        circle({30, 48}, 12), circle({50, 48}, 12), circle({40, 38}, 12)}),
                 Colour::DarkGreen);
    // A few lighter leaves, so the crown reads as foliage.
    for (const QPointF centre :
         {QPointF(33, 20), QPointF(49, 27), QPointF(22, 38), QPointF(56, 42), QPointF(38, 44)}) {
        drawPlain(painter, tiltedEllipse(centre, 4, 2.5, -30), Colour::Green);
    }
}

void drawGrapes(QPainter& painter) {
    QPainterPath stem;
    stem.moveTo(40, 24);
    stem.quadTo(40, 14, 36, 6);
    drawStroke(painter, stem, 3, Colour::Brown);
    drawOutlined(painter, tiltedEllipse({52, 13}, 12, 6, -15), Colour::Green);
    const struct {
        int count;
        qreal y;
    } rows[] = {{4, 30}, {3, 43}, {2, 56}, {1, 69}};
    for (const auto& row : rows) {
        for (int i = 0; i < row.count; ++i) {
            const QPointF centre(40 + (i - (row.count - 1) / 2.0) * 14.5, row.y);
            drawOutlined(painter, circle(centre, 8), Colour::Purple);
            drawPlain(painter, circle(centre + QPointF(-3, -3), 1.8), Colour::White);
        }
    }
}

void drawCarrot(QPainter& painter) {
    for (const qreal angle : {-70.0, -40.0, -10.0}) {
        drawOutlined(painter, tiltedEllipse({60, 18}, 13, 4.5, angle), Colour::Green);
    }
    drawOutlined(painter, unite({circle({52, 28}, 13), polygon({{10, 74}, {62, 36}, {43, 19}})}),
                 Colour::Orange);
    for (const qreal t : {0.3, 0.5, 0.7}) {
        // Short grooves across the root, at points along its middle.
        const QPointF at(10 + t * 42, 74 - t * 46);
        QPainterPath groove;
        groove.moveTo(at + QPointF(-2, -3));
        groove.lineTo(at + QPointF(3, 2));
        drawLine(painter, groove);
    }
}

} // namespace tandolo::pictures
