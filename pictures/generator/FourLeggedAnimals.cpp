/*
 * Draws the six four-legged animal motifs on the 80-unit tile, each as a fixed sequence of calls
 * to the shared helpers. Call order is stacking order: legs, tails, trunk and horns come before
 * the body or head that hides their ends, and eyes, nostrils and lines come last. Apart from the
 * giraffe's clip, which it saves and restores, the functions leave no painter state that matters
 * to later calls.
 */
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>

namespace tandolo {

namespace {

// Each leg is the same rectangle with corner 2, one per left edge in lefts, all running downward
// from top. The body drawn afterwards covers their upper ends.
void DrawLegs(QPainter& painter, std::initializer_list<qreal> lefts, qreal top, qreal width,
              qreal height, Colour colour) {
    for (const qreal left : lefts) {
        DrawOutlined(painter, Rect(left, top, width, height, 2), colour);
    }
}

} // namespace

void DrawPig(QPainter& painter) {
    // The curly tail goes out to (9, 30) and curls back. It is drawn first, so the body, which
    // spans x 11 to 65, hides its start at (14, 40).
    QPainterPath tail;
    tail.moveTo(14, 40);
    tail.cubicTo(4, 42, 3, 30, 9, 30);
    tail.cubicTo(14, 30, 12, 37, 8, 36);
    DrawStroke(painter, tail, 2, Colour::Pink);
    // The legs run from y 50 to 72; the body reaches down to y 62 and covers their tops.
    DrawLegs(painter, {16, 27, 42, 53}, 50, 9, 22, Colour::Pink);
    DrawOutlined(painter, Ellipse({38, 44}, 27, 18), Colour::Pink);
    DrawOutlined(painter, Circle({59, 36}, 15), Colour::Pink);
    // The snout is centred at x 73, over the right edge of the head (which reaches x 74), and the
    // two nostrils sit on it.
    DrawOutlined(painter, Ellipse({73, 40}, 5, 8), Colour::Pink);
    DrawPlain(painter, Ellipse({73, 37}, 1.2, 2), Colour::Black);
    DrawPlain(painter, Ellipse({73, 43}, 1.2, 2), Colour::Black);
    DrawOutlined(painter, Polygon({{49, 26}, {50, 10}, {62, 22}}), Colour::Pink);
    DrawPlain(painter, Circle({62, 31}, 2.5), Colour::Black);
    QPainterPath smile;
    smile.moveTo(60, 44);
    smile.quadTo(64, 47, 68, 45);
    DrawLine(painter, smile, 1.5);
}

void DrawElephant(QPainter& painter) {
    // Three legs under a body centred at (52, 42), which covers their tops.
    DrawLegs(painter, {31, 46, 61}, 50, 11, 24, Colour::Grey);
    DrawOutlined(painter, Ellipse({52, 42}, 23, 18), Colour::Grey);
    QPainterPath tail;
    tail.moveTo(74, 40);
    tail.lineTo(78, 54);
    DrawLine(painter, tail);
    // The trunk is stroked before the head, so the head disc at (23, 33) with radius 15 hides its
    // root at (14, 40), about 11.4 units from the centre.
    QPainterPath trunk;
    trunk.moveTo(14, 40);
    trunk.cubicTo(4, 50, 6, 62, 12, 70);
    DrawStroke(painter, trunk, 8, Colour::Grey);
    DrawOutlined(painter, Circle({23, 33}, 15), Colour::Grey);
    // The ear is drawn after the head, so it lies over the head's right side.
    DrawOutlined(painter, Ellipse({36, 35}, 11, 15), Colour::Grey);
    DrawPlain(painter, Circle({17, 29}, 2.5), Colour::Black);
    // A white tusk with a thinner, 1-unit outline.
    DrawOutlined(painter, Polygon({{16, 44}, {24, 45}, {17, 52}}), Colour::White, 1.0);
}

void DrawDog(QPainter& painter) {
    // The ears are drawn after the head, so they sit on its sides. The tongue, spanning y 57 to
    // 71, is drawn before the muzzle, spanning y 44 to 64, so the muzzle covers its top.
    DrawOutlined(painter, Ellipse({40, 40}, 24, 27), Colour::Brown);
    DrawOutlined(painter, TiltedEllipse({16, 40}, 8, 19, 15), Colour::Black);
    DrawOutlined(painter, TiltedEllipse({64, 40}, 8, 19, -15), Colour::Black);
    DrawOutlined(painter, Ellipse({40, 64}, 5, 7), Colour::Pink);
    DrawOutlined(painter, Ellipse({40, 54}, 15, 10), Colour::Tan);
    DrawPlain(painter, Ellipse({40, 48}, 6, 4), Colour::Black);
    // The mouth starts at y 51, inside the nose ellipse, which spans y 44 to 52, and drops 6
    // units.
    DrawLine(painter, AnimalMouth({40, 51}, 6), 1.5);
    // Each eye is a black disc with a white highlight 1 unit right of and 1 unit above its centre.
    for (const qreal x : {31.0, 49.0}) {
        DrawPlain(painter, Circle({x, 35}, 3.5), Colour::Black);
        DrawPlain(painter, Circle({x + 1, 34}, 1), Colour::White);
    }
}

void DrawGiraffe(QPainter& painter) {
    QPainterPath tail;
    tail.moveTo(70, 40);
    tail.lineTo(76, 56);
    DrawLine(painter, tail);
    DrawLegs(painter, {36, 45, 59, 67}, 50, 6, 26, Colour::Tan);
    // Each horn is a short tan stroke from y 10 up to y 5, topped by a brown knob at y 4. The
    // head, spanning y 7 to 21, is drawn later and hides the horn's foot.
    for (const qreal x : {16.0, 23.0}) {
        QPainterPath horn;
        horn.moveTo(x, 10);
        horn.lineTo(x - 1, 5);
        DrawStroke(painter, horn, 2, Colour::Tan);
        DrawOutlined(painter, Circle({x - 1, 4}, 2.5), Colour::Brown, 1.0);
    }
    // The body, the neck quad and the head are united into one path, so they fill and outline as a
    // single shape.
    const QPainterPath body =
        Unite({Ellipse({52, 45}, 21, 12), Polygon({{33, 46}, {46, 38}, {28, 10}, {18, 14}}),
               Ellipse({16, 14}, 11, 7)});
    DrawOutlined(painter, body, Colour::Tan);
    // save and restore bracket the clip, so the spots are cut off at the body's edge and nothing
    // drawn afterwards is clipped.
    painter.save();
    painter.setClipPath(body);
    for (const QPointF spot : {QPointF(45, 42), QPointF(57, 40), QPointF(66, 47), QPointF(53, 51),
                               QPointF(36, 32), QPointF(29, 21), QPointF(40, 46)}) {
        DrawPlain(painter, Circle(spot, 3.5), Colour::Brown);
    }
    painter.restore();
    // The outline is stroked again over the spots, because spots cut at the edge cover the inner
    // half of the first outline.
    DrawLine(painter, body);
    DrawOutlined(painter, TiltedEllipse({28, 11}, 5, 2.5, -20), Colour::Tan, 1.5);
    DrawPlain(painter, Circle({16, 11}, 2.5), Colour::Black);
    DrawPlain(painter, Circle({7, 15}, 1.5), Colour::Black);
}

void DrawCat(QPainter& painter) {
    // The ears are drawn before the head, with plain pink triangles inside them, so the head
    // covers their bases.
    DrawOutlined(painter, Polygon({{11, 36}, {15, 5}, {37, 22}}), Colour::Grey);
    DrawOutlined(painter, Polygon({{69, 36}, {65, 5}, {43, 22}}), Colour::Grey);
    DrawPlain(painter, Polygon({{17, 28}, {18, 13}, {29, 22}}), Colour::Pink);
    DrawPlain(painter, Polygon({{63, 28}, {62, 13}, {51, 22}}), Colour::Pink);
    DrawOutlined(painter, Ellipse({40, 46}, 29, 25), Colour::Grey);
    for (const qreal x : {28.0, 52.0}) {
        // A green iris with a 1.5 outline and a narrow black slit pupil.
        DrawOutlined(painter, Ellipse({x, 41}, 6, 7), Colour::Green, 1.5);
        DrawPlain(painter, Ellipse({x, 41}, 1.5, 5.5), Colour::Black);
    }
    DrawPlain(painter, Polygon({{35, 52}, {45, 52}, {40, 58}}), Colour::Pink);
    DrawLine(painter, AnimalMouth({40, 57}, 4), 1.5);
    QPainterPath whiskers;
    // Three whiskers per side, each starting 12 units from the centre line at y 56 and ending 37
    // units out at y 48, 56 or 64. For example, the upper left whisker runs from (28, 56) to (3,
    // 48). All six go into one path and a single DrawLine call.
    for (const qreal side : {-1.0, 1.0}) {
        for (const qreal end : {48.0, 56.0, 64.0}) {
            whiskers.moveTo(40 + side * 12, 56);
            whiskers.lineTo(40 + side * 37, end);
        }
    }
    DrawLine(painter, whiskers, 1.5);
}

void DrawSheep(QPainter& painter) {
    DrawLegs(painter, {24, 34, 52, 62}, 54, 6, 20, Colour::Black);
    // Nine overlapping circles are united into one fleece; the rims of the outer circles give its
    // bumpy edge.
    DrawOutlined(painter,
                 Unite({Circle({28, 36}, 10), Circle({40, 30}, 11), Circle({54, 31}, 11),
                        Circle({66, 38}, 10), Circle({68, 50}, 10), Circle({54, 57}, 10),
                        Circle({40, 57}, 10), Circle({27, 51}, 10), Circle({47, 44}, 17)}),
                 Colour::White);
    // The black head sits at the left over the fleece, with the ear on top. The eye looks 1 unit
    // to the left.
    DrawOutlined(painter, TiltedEllipse({16, 42}, 9, 12, 20), Colour::Black);
    DrawOutlined(painter, TiltedEllipse({25, 35}, 7, 3, -20), Colour::Black);
    DrawEye(painter, {14, 39}, 4, -1);
}

} // namespace tandolo
