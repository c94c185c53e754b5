#include "Drawing.h"
#include "Motifs.h"

#include <QPainter>

namespace tandolo::pictures {

namespace {

void drawWheel(QPainter& painter, QPointF centre, qreal radius) {
    drawOutlined(painter, circle(centre, radius), Colour::Black);
    drawOutlined(painter, circle(centre, radius * 0.45), Colour::LightGrey, 1.0);
}

} // namespace

void drawCar(QPainter& painter) {
    drawOutlined(painter,
                 unite({rect(5, 38, 70, 22, 6), polygon({{16, 40}, {25, 19}, {55, 19}, {66, 40}})}),
                 Colour::Blue);
    drawOutlined(painter, polygon({{23, 38}, {29, 24}, {38, 24}, {38, 38}}), Colour::SkyBlue, 1.5);
    drawOutlined(painter, polygon({{43, 38}, {43, 24}, {52, 24}, {58, 38}}), Colour::SkyBlue, 1.5);
    drawOutlined(painter, ellipse({71, 45}, 3, 3), Colour::Yellow, 1.0);
    drawWheel(painter, {22, 60}, 10);
    drawWheel(painter, {58, 60}, 10);
}

void drawHouse(QPainter& painter) {
    drawOutlined(painter, rect(52, 12, 9, 20), Colour::Brown);
    drawOutlined(painter, rect(14, 38, 52, 38), Colour::White);
    drawOutlined(painter, polygon({{5, 41}, {40, 9}, {75, 41}}), Colour::Red);
    drawOutlined(painter, rect(34, 54, 13, 22), Colour::Brown);
    drawPlain(painter, circle({43.5, 66}, 1.5), Colour::Black);
    for (const qreal left : {19.0, 52.0}) {
        drawOutlined(painter, rect(left, 48, 11, 11), Colour::SkyBlue);
        QPainterPath cross;
        cross.moveTo(left + 5.5, 48);
        cross.lineTo(left + 5.5, 59);
        cross.moveTo(left, 53.5);
        cross.lineTo(left + 11, 53.5);
        drawLine(painter, cross, 1.5);
    }
}

void drawKey(QPainter& painter) {
    const QPainterPath outer = unite(
        {circle({22, 40}, 17), rect(36, 34, 39, 12), rect(55, 44, 7, 14), rect(66, 44, 7, 10)});
    drawOutlined(painter, outer.subtracted(circle({20, 40}, 6)), Colour::LightGrey);
}

void drawTrain(QPainter& painter) {
    // Smoke first, so that the chimney covers its lowest puff.
    drawOutlined(painter, circle({14, 10}, 6), Colour::White, 1.5);
    drawOutlined(painter, circle({25, 7}, 4.5), Colour::White, 1.5);
    drawOutlined(painter, polygon({{11, 30}, {13, 17}, {25, 17}, {27, 30}}), Colour::Black);
    drawOutlined(painter, unite({rect(6, 32, 44, 24, 4), rect(46, 18, 28, 38)}), Colour::Red);
    drawOutlined(painter, rect(43, 13, 35, 6), Colour::Black);
    drawOutlined(painter, rect(52, 24, 15, 12), Colour::SkyBlue);
    drawOutlined(painter, circle({9, 40}, 3.5), Colour::Yellow, 1.0);
    drawOutlined(painter, rect(3, 54, 74, 5), Colour::Black);
    drawWheel(painter, {18, 63}, 8);
    drawWheel(painter, {36, 63}, 8);
    drawWheel(painter, {60, 61}, 11);
}

void drawUmbrella(QPainter& painter) {
    QPainterPath handle;
    handle.moveTo(40, 40);
    handle.lineTo(40, 66);
    handle.quadTo(40, 74, 33, 74);
    handle.quadTo(27, 74, 27, 67);
    drawLine(painter, handle, 5);
    QPainterPath tip;
    tip.moveTo(40, 10);
    tip.lineTo(40, 3);
    drawLine(painter, tip, 3);

    QPainterPath canopy;
    canopy.moveTo(5, 42);
    canopy.cubicTo(5, 0, 75, 0, 75, 42);
    // The hem scallops between the rib ends.
    for (int i = 0; i < 4; ++i) {
        const qreal right = 75 - 17.5 * i;
        canopy.quadTo(right - 8.75, 33, right - 17.5, 42);
    }
    drawOutlined(painter, canopy, Colour::Blue);
    QPainterPath ribs;
    for (const qreal end : {22.5, 40.0, 57.5}) {
        ribs.moveTo(40, 11);
        ribs.quadTo((40 + end) / 2 + (end - 40) * 0.25, 20, end, 42);
    }
    drawLine(painter, ribs, 1.5);
}

void drawCup(QPainter& painter) {
    for (const qreal x : {24.0, 34.0, 44.0}) {
        QPainterPath steam;
        steam.moveTo(x, 20);
        steam.cubicTo(x - 5, 15, x + 5, 10, x, 4);
        drawLine(painter, steam, 2, Colour::LightGrey);
    }
    QPainterPath handle;
    handle.moveTo(54, 34);
    handle.cubicTo(76, 32, 76, 62, 54, 60);
    drawStroke(painter, handle, 6, Colour::SkyBlue);
    drawOutlined(painter, rect(12, 24, 44, 50, 7), Colour::SkyBlue);
    drawOutlined(painter, ellipse({34, 26}, 19, 4), Colour::Brown, 1.5);
    for (const QPointF dot :
         {QPointF(22, 42), QPointF(40, 38), QPointF(31, 56), QPointF(48, 58), QPointF(20, 64)}) {
        drawPlain(painter, circle(dot, 3.5), Colour::White);
    }
}

} // namespace tandolo::pictures
