#include "pictures/generator/ProgramIconDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

// The drawing in a 32 x 32 grid, on even coordinates so that the 16-pixel
// image lands on whole pixels too. The right edge is shorter than the left
// one and both long edges rise to the right: the window is turned away.
const QPointF TopLeft(2, 6);
const QPointF TopRight(26, 2);
const QPointF BottomRight(26, 22);
const QPointF BottomLeft(2, 28);
const QPointF TitleBarHeight(0, 6);
const QPointF ShadowOffset(4, 4);

QPolygonF Quad(QPointF a, QPointF b, QPointF c, QPointF d) {
    return QPolygonF({a, b, c, d});
}

} // namespace

QImage DrawProgramIcon(int size, IconStyle style, bool antialias) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);

    const bool colour = style == IconStyle::Colour;
    const QPolygonF window = Quad(TopLeft, TopRight, BottomRight, BottomLeft);
    painter.setBrush(colour ? QBrush(QColor(0x80, 0x80, 0x80))
                            : QBrush(Qt::black, Qt::Dense4Pattern));
    painter.drawPolygon(window.translated(ShadowOffset));

    // The outline is what shows of a black window under the two inset
    // faces. Filled shapes alone keep the lines even at 16 pixels, where
    // pen strokes and fills round to different pixels.
    const qreal line = std::max(1.0, std::round(size / 40.0)) * 32.0 / size;
    painter.setBrush(Qt::black);
    painter.drawPolygon(window);
    const QPointF in(line, 0);
    const QPointF down(0, line);
    painter.setBrush(colour ? QColor(0x00, 0xFF, 0xFF) : QColor(Qt::black));
    painter.drawPolygon(Quad(TopLeft + in + down, TopRight - in + down,
                             TopRight - in + TitleBarHeight, TopLeft + in + TitleBarHeight));
    painter.setBrush(Qt::white);
    painter.drawPolygon(Quad(TopLeft + in + TitleBarHeight + down,
                             TopRight - in + TitleBarHeight + down, BottomRight - in - down,
                             BottomLeft + in - down));
    return image;
}

} // namespace tandolo
