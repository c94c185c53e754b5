/*
 * Draws small animals onto the given painter, each as a fixed sequence of shape and line calls at
 * hard-coded coordinates. Calls come in painting order, so parts drawn earlier, such as fins,
 * legs, feet and feelers, sit under the bodies painted after them. Mirrored parts come from short
 * loops over an x position or a side sign, and the snail's shell spiral is computed point by
 * point. One painter state change, a clip in the fish, is saved and restored around its use.
 */
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace tandolo {

void DrawFish(QPainter& painter) {
    // The tail and fins are drawn before the body, so the body covers their roots.
    DrawOutlined(painter, Polygon({{54, 40}, {77, 20}, {71, 40}, {77, 60}}), Colour::Orange);
    DrawOutlined(painter, Polygon({{24, 26}, {36, 10}, {48, 26}}), Colour::Orange);
    DrawOutlined(painter, Polygon({{30, 54}, {40, 66}, {44, 54}}), Colour::Orange);
    const QPainterPath body = Ellipse({34, 40}, 27, 19);
    DrawOutlined(painter, body, Colour::Orange);
    // The stripes are clipped to the body so they end exactly at its edge; restore drops the clip
    // again before anything else is drawn.
    painter.save();
    painter.setClipPath(body);
    for (const qreal left : {30.0, 48.0}) {
        DrawOutlined(painter, Rect(left, 18, 7, 44), Colour::White);
    }
    painter.restore();
    // The body outline is traced once more because the stripes were painted over the first one.
    DrawLine(painter, body);
    DrawEye(painter, {18, 36}, 5, -1.5);
    QPainterPath mouth;
    mouth.moveTo(8, 44);
    mouth.lineTo(13, 45);
    DrawLine(painter, mouth, 1.5);
}

void DrawBird(QPainter& painter) {
    // Legs come first so the body hides their tops; each path draws the vertical leg and then a
    // separate foot bar below it.
    for (const qreal x : {32.0, 42.0}) {
        QPainterPath leg;
        leg.moveTo(x, 62);
        leg.lineTo(x, 74);
        leg.moveTo(x - 4, 75);
        leg.lineTo(x + 5, 75);
        DrawLine(painter, leg, 2.5, Colour::Orange);
    }
    DrawOutlined(painter, Polygon({{18, 44}, {3, 44}, {6, 58}, {22, 56}}), Colour::SkyBlue);
    DrawOutlined(painter, Ellipse({36, 48}, 22, 16), Colour::SkyBlue);
    DrawOutlined(painter, Polygon({{66, 25}, {78, 31}, {66, 36}}), Colour::Orange);
    DrawOutlined(painter, Circle({56, 31}, 13), Colour::SkyBlue);
    DrawOutlined(painter, TiltedEllipse({32, 47}, 14, 8, 15), Colour::Blue);
    DrawEye(painter, {59, 27}, 4, 1);
}

void DrawFrog(QPainter& painter) {
    DrawOutlined(painter, Ellipse({40, 51}, 31, 21), Colour::Green);
    DrawOutlined(painter, Circle({24, 28}, 11), Colour::Green);
    DrawOutlined(painter, Circle({56, 28}, 11), Colour::Green);
    DrawEye(painter, {24, 27}, 7);
    DrawEye(painter, {56, 27}, 7);
    QPainterPath mouth;
    mouth.moveTo(20, 50);
    mouth.quadTo(40, 66, 60, 50);
    DrawLine(painter, mouth, 2.5);
    DrawPlain(painter, Circle({36, 44}, 1.5), Colour::Black);
    DrawPlain(painter, Circle({44, 44}, 1.5), Colour::Black);
    DrawOutlined(painter, Ellipse({22, 71}, 10, 5), Colour::Green);
    DrawOutlined(painter, Ellipse({58, 71}, 10, 5), Colour::Green);
}

void DrawTurtle(QPainter& painter) {
    // Legs, tail and head go down before the shell, so the shell covers where they join the body.
    DrawOutlined(painter, Ellipse({22, 60}, 7, 9), Colour::Green);
    DrawOutlined(painter, Ellipse({52, 60}, 7, 9), Colour::Green);
    DrawOutlined(painter, Polygon({{10, 50}, {3, 58}, {14, 56}}), Colour::Green);
    DrawOutlined(painter, Rect(56, 36, 14, 12, 4), Colour::Green);
    DrawOutlined(painter, Circle({68, 38}, 10), Colour::Green);
    DrawPlain(painter, Circle({71, 35}, 2.5), Colour::Black);
    QPainterPath smile;
    smile.moveTo(68, 43);
    smile.quadTo(72, 46, 76, 42);
    DrawLine(painter, smile, 1.5);

    QPainterPath shell;
    shell.moveTo(7, 54);
    // One cubic from (7, 54) to (65, 54) bulges upwards to form the dome, and closeSubpath draws
    // the straight bottom edge.
    shell.cubicTo(7, 12, 65, 12, 65, 54);
    shell.closeSubpath();
    DrawOutlined(painter, shell, Colour::DarkGreen);
    DrawOutlined(painter, Rect(5, 50, 62, 7, 3), Colour::Green);
    for (const QPointF plate :
         {QPointF(36, 32), QPointF(20, 43), QPointF(52, 43), QPointF(36, 45)}) {
        DrawOutlined(painter, Ellipse(plate, 7, 5), Colour::Green, 1.5);
    }
}

void DrawButterfly(QPainter& painter) {
    QPainterPath feelers;
    feelers.moveTo(38, 24);
    feelers.quadTo(34, 12, 28, 7);
    feelers.moveTo(42, 24);
    feelers.quadTo(46, 12, 52, 7);
    DrawLine(painter, feelers, 2);
    DrawPlain(painter, Circle({28, 7}, 3), Colour::Black);
    DrawPlain(painter, Circle({52, 7}, 3), Colour::Black);
    // The side sign mirrors each wing pair about x = 40 and flips the tilt, so -1 draws the left
    // wings and 1 the right ones.
    for (const qreal side : {-1.0, 1.0}) {
        DrawOutlined(painter, TiltedEllipse({40 + side * 15, 56}, 14, 11, side * 35),
                     Colour::Purple);
        DrawOutlined(painter, TiltedEllipse({40 + side * 19, 31}, 19, 14, side * -25),
                     Colour::Purple);
        DrawOutlined(painter, Circle({40 + side * 21, 29}, 6), Colour::Yellow, 1.5);
        DrawOutlined(painter, Circle({40 + side * 17, 59}, 4), Colour::Yellow, 1.5);
    }
    // The body is drawn after the wings so that it covers their inner ends.
    DrawOutlined(painter, Ellipse({40, 45}, 4, 20), Colour::Black);
    DrawOutlined(painter, Circle({40, 25}, 5), Colour::Black);
}

void DrawSnail(QPainter& painter) {
    // Both stalks start at the same point on the head and spread to x = 60 and x = 72 at their
    // tips.
    for (const qreal x : {60.0, 72.0}) {
        QPainterPath stalk;
        stalk.moveTo(66, 44);
        stalk.lineTo(x, 24);
        DrawLine(painter, stalk, 2);
        DrawPlain(painter, Circle({x, 24}, 3), Colour::Black);
    }
    DrawOutlined(painter, Unite({Rect(4, 60, 66, 12, 6), TiltedEllipse({66, 53}, 8, 17, 12)}),
                 Colour::Tan);
    DrawPlain(painter, Circle({67, 48}, 1.5), Colour::Black);
    const QPointF centre(34, 40);
    DrawOutlined(painter, Circle(centre, 23), Colour::Brown);
    QPainterPath spiral;
    // An Archimedean spiral, growing outwards from the middle of the shell.
    for (int step = 0; step <= 60; ++step) {
        // Sixty steps of a twentieth of a turn give three turns; the radius grows by 6.5 per turn,
        // from 1.5 at step 0 to 21 at step 60, just inside the shell's radius of 23.
        const qreal turn = step / 20.0;
        const qreal radius = 1.5 + 6.5 * turn;
        const qreal angle = 2 * std::numbers::pi * turn;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        // The first point only moves the pen, so the spiral has no stray line from the path's
        // origin.
        if (step == 0) {
            spiral.moveTo(point);
        } else {
            spiral.lineTo(point);
        }
    }
    DrawLine(painter, spiral, 2);
}

void DrawCaterpillar(QPainter& painter) {
    const QPointF segments[] = {{10, 54}, {22, 60}, {34, 56}, {46, 60}, {57, 54}};
    // All feet are drawn in their own pass before any segment, so every circle covers the top of
    // each foot, which starts 8 below a segment's centre.
    for (const QPointF segment : segments) {
        QPainterPath feet;
        feet.moveTo(segment + QPointF(0, 8));
        feet.lineTo(segment + QPointF(0, 15));
        DrawLine(painter, feet, 2.5);
    }
    // Segments overlap and are drawn left to right, so each one covers part of the one before it.
    for (const QPointF segment : segments) {
        DrawOutlined(painter, Circle(segment, 10), Colour::Green);
    }
    QPainterPath feelers;
    feelers.moveTo(60, 28);
    feelers.lineTo(56, 12);
    feelers.moveTo(70, 28);
    feelers.lineTo(75, 12);
    DrawLine(painter, feelers, 2);
    DrawPlain(painter, Circle({56, 12}, 3), Colour::Black);
    DrawPlain(painter, Circle({75, 12}, 3), Colour::Black);
    DrawOutlined(painter, Circle({65, 38}, 13), Colour::Red);
    for (const qreal x : {60.0, 70.0}) {
        DrawPlain(painter, Circle({x, 34}, 3), Colour::Black);
        DrawPlain(painter, Circle({x + 1, 33}, 1), Colour::White);
    }
    QPainterPath smile;
    smile.moveTo(59, 43);
    smile.quadTo(65, 48, 71, 43);
    DrawLine(painter, smile, 1.5);
}

} // namespace tandolo
