#include "Drawing.h"
#include "Motifs.h"

#include <QPainter>

namespace tandolo::pictures {

namespace {

void drawLegs(QPainter& painter, std::initializer_list<qreal> lefts, qreal top, qreal width,
              qreal height, Colour colour) {
    for (const qreal left : lefts) {
        drawOutlined(painter, rect(left, top, width, height, 2), colour);
    }
}

} // namespace

void drawPig(QPainter& painter) {
    QPainterPath tail;
    tail.moveTo(14, 40);
    tail.cubicTo(4, 42, 3, 30, 9, 30);
    tail.cubicTo(14, 30, 12, 37, 8, 36);
    drawStroke(painter, tail, 2, Colour::Pink);
    drawLegs(painter, {16, 27, 42, 53}, 50, 9, 22, Colour::Pink);
    drawOutlined(painter, ellipse({38, 44}, 27, 18), Colour::Pink);
    drawOutlined(painter, circle({59, 36}, 15), Colour::Pink);
    drawOutlined(painter, ellipse({73, 40}, 5, 8), Colour::Pink);
    drawPlain(painter, ellipse({73, 37}, 1.2, 2), Colour::Black);
    drawPlain(painter, ellipse({73, 43}, 1.2, 2), Colour::Black);
    drawOutlined(painter, polygon({{49, 26}, {50, 10}, {62, 22}}), Colour::Pink);
    drawPlain(painter, circle({62, 31}, 2.5), Colour::Black);
    QPainterPath smile;
    smile.moveTo(60, 44);
    smile.quadTo(64, 47, 68, 45);
    drawLine(painter, smile, 1.5);
}

void drawElephant(QPainter& painter) {
    drawLegs(painter, {31, 46, 61}, 50, 11, 24, Colour::Grey);
    drawOutlined(painter, ellipse({52, 42}, 23, 18), Colour::Grey);
    QPainterPath tail;
    tail.moveTo(74, 40);
    tail.lineTo(78, 54);
    drawLine(painter, tail);
    QPainterPath trunk;
    trunk.moveTo(14, 40);
    trunk.cubicTo(4, 50, 6, 62, 12, 70);
    drawStroke(painter, trunk, 8, Colour::Grey);
    drawOutlined(painter, circle({23, 33}, 15), Colour::Grey);
    drawOutlined(painter, ellipse({36, 35}, 11, 15), Colour::Grey);
    drawPlain(painter, circle({17, 29}, 2.5), Colour::Black);
    drawOutlined(painter, polygon({{16, 44}, {24, 45}, {17, 52}}), Colour::White, 1.0);
}

void drawDog(QPainter& painter) {
    drawOutlined(painter, ellipse({40, 40}, 24, 27), Colour::Brown);
    drawOutlined(painter, tiltedEllipse({16, 40}, 8, 19, 15), Colour::Black);
    drawOutlined(painter, tiltedEllipse({64, 40}, 8, 19, -15), Colour::Black);
    drawOutlined(painter, ellipse({40, 64}, 5, 7), Colour::Pink);
    drawOutlined(painter, ellipse({40, 54}, 15, 10), Colour::Tan);
    drawPlain(painter, ellipse({40, 48}, 6, 4), Colour::Black);
    drawLine(painter, animalMouth({40, 51}, 6), 1.5);
    for (const qreal x : {31.0, 49.0}) {
        drawPlain(painter, circle({x, 35}, 3.5), Colour::Black);
        drawPlain(painter, circle({x + 1, 34}, 1), Colour::White);
    }
}

void drawGiraffe(QPainter& painter) {
    QPainterPath tail;
    tail.moveTo(70, 40);
    tail.lineTo(76, 56);
    drawLine(painter, tail);
    drawLegs(painter, {36, 45, 59, 67}, 50, 6, 26, Colour::Tan);
    for (const qreal x : {16.0, 23.0}) {
        QPainterPath horn;
        horn.moveTo(x, 10);
        horn.lineTo(x - 1, 5);
        drawStroke(painter, horn, 2, Colour::Tan);
        drawOutlined(painter, circle({x - 1, 4}, 2.5), Colour::Brown, 1.0);
    }
    const QPainterPath body =
        unite({ellipse({52, 45}, 21, 12), polygon({{33, 46}, {46, 38}, {28, 10}, {18, 14}}),
               ellipse({16, 14}, 11, 7)});
    drawOutlined(painter, body, Colour::Tan);
    painter.save();
    painter.setClipPath(body);
    for (const QPointF spot : {QPointF(45, 42), QPointF(57, 40), QPointF(66, 47), QPointF(53, 51),
                               QPointF(36, 32), QPointF(29, 21), QPointF(40, 46)}) {
        drawPlain(painter, circle(spot, 3.5), Colour::Brown);
    }
    painter.restore();
    drawLine(painter, body);
    drawOutlined(painter, tiltedEllipse({28, 11}, 5, 2.5, -20), Colour::Tan, 1.5);
    drawPlain(painter, circle({16, 11}, 2.5), Colour::Black);
    drawPlain(painter, circle({7, 15}, 1.5), Colour::Black);
}

void drawCat(QPainter& painter) {
    drawOutlined(painter, polygon({{11, 36}, {15, 5}, {37, 22}}), Colour::Grey);
    drawOutlined(painter, polygon({{69, 36}, {65, 5}, {43, 22}}), Colour::Grey);
    drawPlain(painter, polygon({{17, 28}, {18, 13}, {29, 22}}), Colour::Pink);
    drawPlain(painter, polygon({{63, 28}, {62, 13}, {51, 22}}), Colour::Pink);
    drawOutlined(painter, ellipse({40, 46}, 29, 25), Colour::Grey);
    for (const qreal x : {28.0, 52.0}) {
        drawOutlined(painter, ellipse({x, 41}, 6, 7), Colour::Green, 1.5);
        drawPlain(painter, ellipse({x, 41}, 1.5, 5.5), Colour::Black);
    }
    drawPlain(painter, polygon({{35, 52}, {45, 52}, {40, 58}}), Colour::Pink);
    drawLine(painter, animalMouth({40, 57}, 4), 1.5);
    QPainterPath whiskers;
    for (const qreal side : {-1.0, 1.0}) {
        for (const qreal end : {48.0, 56.0, 64.0}) {
            whiskers.moveTo(40 + side * 12, 56);
            whiskers.lineTo(40 + side * 37, end);
        }
    }
    drawLine(painter, whiskers, 1.5);
}

void drawSheep(QPainter& painter) {
    drawLegs(painter, {24, 34, 52, 62}, 54, 6, 20, Colour::Black);
    drawOutlined(painter,
                 unite({circle({28, 36}, 10), circle({40, 30}, 11), circle({54, 31}, 11),
                        circle({66, 38}, 10), circle({68, 50}, 10), circle({54, 57}, 10),
                        circle({40, 57}, 10), circle({27, 51}, 10), circle({47, 44}, 17)}),
                 Colour::White);
    drawOutlined(painter, tiltedEllipse({16, 42}, 9, 12, 20), Colour::Black);
    drawOutlined(painter, tiltedEllipse({25, 35}, 7, 3, -20), Colour::Black);
    drawEye(painter, {14, 39}, 4, -1);
}

} // namespace tandolo::pictures
