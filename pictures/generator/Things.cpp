/*
 * Draws everyday things, a car, a house, a key, a train, an umbrella and a cup, onto the given
 * painter at hard-coded coordinates. Each drawing is a fixed run of shape and line calls in
 * painting order, so later parts cover earlier ones. The car and the train share a local wheel
 * helper. Some outlines come from joining or subtracting shapes, and the umbrella's scalloped hem
 * and curved ribs are built in loops.
 */
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>

namespace tandolo {

namespace {

// The hub's radius is 45% of the wheel's: a wheel of radius 10 gets a hub of 4.5.
void DrawWheel(QPainter& painter, QPointF centre, qreal radius) {
    DrawOutlined(painter, Circle(centre, radius), Colour::Black);
    DrawOutlined(painter, Circle(centre, radius * 0.45), Colour::LightGrey, 1.0);
}

} // namespace

void DrawCar(QPainter& painter) {
    // The body and cabin are joined into one path so that they are filled and outlined as one
    // shape, with no line where they meet.
    DrawOutlined(painter,
                 Unite({Rect(5, 38, 70, 22, 6), Polygon({{16, 40}, {25, 19}, {55, 19}, {66, 40}})}),
                 Colour::Blue);
    DrawOutlined(painter, Polygon({{23, 38}, {29, 24}, {38, 24}, {38, 38}}), Colour::SkyBlue, 1.5);
    DrawOutlined(painter, Polygon({{43, 38}, {43, 24}, {52, 24}, {58, 38}}), Colour::SkyBlue, 1.5);
    DrawOutlined(painter, Ellipse({71, 45}, 3, 3), Colour::Yellow, 1.0);
    DrawWheel(painter, {22, 60}, 10);
    DrawWheel(painter, {58, 60}, 10);
}

void DrawHouse(QPainter& painter) {
    DrawOutlined(painter, Rect(52, 12, 9, 20), Colour::Brown);
    DrawOutlined(painter, Rect(14, 38, 52, 38), Colour::White);
    DrawOutlined(painter, Polygon({{5, 41}, {40, 9}, {75, 41}}), Colour::Red);
    DrawOutlined(painter, Rect(34, 54, 13, 22), Colour::Brown);
    DrawPlain(painter, Circle({43.5, 66}, 1.5), Colour::Black);
    for (const qreal left : {19.0, 52.0}) {
        DrawOutlined(painter, Rect(left, 48, 11, 11), Colour::SkyBlue);
        QPainterPath cross;
        cross.moveTo(left + 5.5, 48);
        cross.lineTo(left + 5.5, 59);
        cross.moveTo(left, 53.5);
        cross.lineTo(left + 11, 53.5);
        DrawLine(painter, cross, 1.5);
    }
}

void DrawKey(QPainter& painter) {
    const QPainterPath outer = Unite(
        {Circle({22, 40}, 17), Rect(36, 34, 39, 12), Rect(55, 44, 7, 14), Rect(66, 44, 7, 10)});
    // The hole is cut out of the joined outline, so the background shows through it; it sits 2
    // left of the head's centre.
    DrawOutlined(painter, outer.subtracted(Circle({20, 40}, 6)), Colour::LightGrey);
}

void DrawTrain(QPainter& painter) {
    // Smoke first, so that the chimney covers its lowest puff.
    DrawOutlined(painter, Circle({14, 10}, 6), Colour::White, 1.5);
    DrawOutlined(painter, Circle({25, 7}, 4.5), Colour::White, 1.5);
    DrawOutlined(painter, Polygon({{11, 30}, {13, 17}, {25, 17}, {27, 30}}), Colour::Black);
    // The boiler and cab are joined so that they share one outline; the chimney drawn before them
    // is covered at its foot.
    DrawOutlined(painter, Unite({Rect(6, 32, 44, 24, 4), Rect(46, 18, 28, 38)}), Colour::Red);
    DrawOutlined(painter, Rect(43, 13, 35, 6), Colour::Black);
    DrawOutlined(painter, Rect(52, 24, 15, 12), Colour::SkyBlue);
    DrawOutlined(painter, Circle({9, 40}, 3.5), Colour::Yellow, 1.0);
    DrawOutlined(painter, Rect(3, 54, 74, 5), Colour::Black);
    DrawWheel(painter, {18, 63}, 8);
    DrawWheel(painter, {36, 63}, 8);
    DrawWheel(painter, {60, 61}, 11);
}

void DrawUmbrella(QPainter& painter) {
    QPainterPath handle;
    handle.moveTo(40, 40);
    handle.lineTo(40, 66);
    handle.quadTo(40, 74, 33, 74);
    handle.quadTo(27, 74, 27, 67);
    DrawLine(painter, handle, 5);
    QPainterPath tip;
    tip.moveTo(40, 10);
    tip.lineTo(40, 3);
    DrawLine(painter, tip, 3);

    QPainterPath canopy;
    canopy.moveTo(5, 42);
    canopy.cubicTo(5, 0, 75, 0, 75, 42);
    // The hem scallops between the rib ends.
    for (int i = 0; i < 4; ++i) {
        // Four scallops of width 17.5 walk the hem from x = 75 back to x = 5, ending at 57.5, 40,
        // 22.5 and 5, where the ribs meet it; each control point at y = 33 bows the scallop up
        // between two ends.
        const qreal right = 75 - 17.5 * i;
        canopy.quadTo(right - 8.75, 33, right - 17.5, 42);
    }
    DrawOutlined(painter, canopy, Colour::Blue);
    QPainterPath ribs;
    for (const qreal end : {22.5, 40.0, 57.5}) {
        ribs.moveTo(40, 11);
        // The control point is the rib's midpoint pushed out by a quarter of the rib's offset: for
        // the end 57.5 it is 48.75 + 4.375 = 53.125, and the middle rib, at 40, stays straight.
        ribs.quadTo((40 + end) / 2 + (end - 40) * 0.25, 20, end, 42);
    }
    DrawLine(painter, ribs, 1.5);
}

void DrawCup(QPainter& painter) {
    for (const qreal x : {24.0, 34.0, 44.0}) {
        QPainterPath steam;
        steam.moveTo(x, 20);
        steam.cubicTo(x - 5, 15, x + 5, 10, x, 4);
        DrawLine(painter, steam, 2, Colour::LightGrey);
    }
    QPainterPath handle;
    handle.moveTo(54, 34);
    handle.cubicTo(76, 32, 76, 62, 54, 60);
    // The handle is stroked before the body so that the cup covers its two ends.
    DrawStroke(painter, handle, 6, Colour::SkyBlue);
    DrawOutlined(painter, Rect(12, 24, 44, 50, 7), Colour::SkyBlue);
    DrawOutlined(painter, Ellipse({34, 26}, 19, 4), Colour::Brown, 1.5);
    for (const QPointF dot :
         {QPointF(22, 42), QPointF(40, 38), QPointF(31, 56), QPointF(48, 58), QPointF(20, 64)}) {
        DrawPlain(painter, Circle(dot, 3.5), Colour::White);
    }
}

} // namespace tandolo
