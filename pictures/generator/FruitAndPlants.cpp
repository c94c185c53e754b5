/*
 * Draws the four fruit and plant motifs on the 80-unit tile with the shared helpers. In each one,
 * the later calls cover the earlier ones, so stems and trunks come first and highlights, leaves
 * and grooves come last.
 */
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>

namespace tandolo {

void DrawApple(QPainter& painter) {
    QPainterPath stem;
    stem.moveTo(40, 32);
    stem.quadTo(40, 20, 45, 12);
    // The stem is drawn before the fruit, so the apple covers its foot at (40, 32).
    DrawStroke(painter, stem, 3, Colour::Brown);
    DrawOutlined(painter, TiltedEllipse({55, 17}, 11, 5, -25), Colour::Green);
    // Two wide circles side by side make the dip at the top, and a smaller lower circle fills out
    // the bottom.
    DrawOutlined(painter, Unite({Circle({28, 48}, 23), Circle({52, 48}, 23), Circle({40, 58}, 16)}),
                 Colour::Red);
    DrawPlain(painter, TiltedEllipse({20, 42}, 4, 8, 20), Colour::White);
}

void DrawTree(QPainter& painter) {
    // The trunk spans y 42 to 76. The crown drawn next covers its upper part.
    DrawOutlined(painter, Rect(33, 42, 14, 34), Colour::Brown);
    DrawOutlined(painter,
                 Unite({Circle({40, 22}, 17), Circle({23, 35}, 15), Circle({57, 35}, 15),
                        Circle({30, 48}, 12), Circle({50, 48}, 12), Circle({40, 38}, 12)}),
                 Colour::DarkGreen);
    // A few lighter leaves, so the crown reads as foliage.
    for (const QPointF centre :
         {QPointF(33, 20), QPointF(49, 27), QPointF(22, 38), QPointF(56, 42), QPointF(38, 44)}) {
        DrawPlain(painter, TiltedEllipse(centre, 4, 2.5, -30), Colour::Green);
    }
}

void DrawGrapes(QPainter& painter) {
    QPainterPath stem;
    stem.moveTo(40, 24);
    stem.quadTo(40, 14, 36, 6);
    DrawStroke(painter, stem, 3, Colour::Brown);
    DrawOutlined(painter, TiltedEllipse({52, 13}, 12, 6, -15), Colour::Green);
    // Each row gives a number of berries and a centre height. Counts falling from 4 to 1 stack the
    // bunch into a downward triangle.
    const struct {
        int count;
        qreal y;
    } rows[] = {{4, 30}, {3, 43}, {2, 56}, {1, 69}};
    for (const auto& row : rows) {
        for (int i = 0; i < row.count; ++i) {
            // Each row is centred on x 40 with berries 14.5 apart. A row of 4 uses offsets -1.5 to
            // 1.5, giving x 18.25, 32.75, 47.25 and 61.75; a row of 1 sits at x 40.
            const QPointF centre(40 + (i - (row.count - 1) / 2.0) * 14.5, row.y);
            DrawOutlined(painter, Circle(centre, 8), Colour::Purple);
            // A small white highlight up and to the left of each berry's centre.
            DrawPlain(painter, Circle(centre + QPointF(-3, -3), 1.8), Colour::White);
        }
    }
}

void DrawCarrot(QPainter& painter) {
    // Three leaves fanned out around the same centre, turned -70, -40 and -10 degrees.
    for (const qreal angle : {-70.0, -40.0, -10.0}) {
        DrawOutlined(painter, TiltedEllipse({60, 18}, 13, 4.5, angle), Colour::Green);
    }
    // A circle united with a triangle whose tip is at (10, 74) forms the tapering root.
    DrawOutlined(painter, Unite({Circle({52, 28}, 13), Polygon({{10, 74}, {62, 36}, {43, 19}})}),
                 Colour::Orange);
    for (const qreal t : {0.3, 0.5, 0.7}) {
        // Short grooves across the root, at points along its middle.
        const QPointF at(10 + t * 42, 74 - t * 46);
        QPainterPath groove;
        groove.moveTo(at + QPointF(-2, -3));
        groove.lineTo(at + QPointF(3, 2));
        DrawLine(painter, groove);
    }
}

} // namespace tandolo
