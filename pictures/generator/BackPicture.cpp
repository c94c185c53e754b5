#include "pictures/generator/BackPicture.h"

#include "pictures/generator/Drawing.h"

#include <QPainter>
#include <cstdlib>

namespace tandolo {

namespace {

constexpr int Cell = 16; // diamonds per row: 80 / 16 = 5, whole at both edges
constexpr int Frame = 2;

} // namespace

QImage DrawBackPicture() {
    QImage tile = NewTile(Colour::Blue);
    for (int y = 0; y < TileSize; ++y) {
        for (int x = 0; x < TileSize; ++x) {
            // Twice the distance from the pixel centre to its cell centre,
            // so that the diamond test stays in whole numbers.
            const int dx = std::abs(2 * (x % Cell) + 1 - Cell);
            const int dy = std::abs(2 * (y % Cell) + 1 - Cell);
            const int reach = dx + dy;
            Colour colour = reach < Cell    ? Colour::Blue
                            : reach == Cell ? Colour::Grey
                                            : Colour::LightGrey;
            if (x < Frame || y < Frame || x >= TileSize - Frame || y >= TileSize - Frame) {
                colour = Colour::Grey;
            }
            tile.setPixelColor(x, y, QColorOf(colour));
        }
    }
    return tile;
}

void PaintBackPicture(QPainter& painter) {
    painter.fillRect(QRectF(0, 0, TileSize, TileSize), QColorOf(Colour::LightGrey));
    // Each cell's diamond reaches the middles of its edges, so that the
    // diamonds touch at their tips as the pixels of the tile do.
    painter.setPen(QPen(QColorOf(Colour::Grey), 1.0));
    painter.setBrush(QColorOf(Colour::Blue));
    const qreal half = Cell / 2.0;
    for (int top = 0; top < TileSize; top += Cell) {
        for (int left = 0; left < TileSize; left += Cell) {
            const QPointF centre(left + half, top + half);
            painter.drawPolygon(QPolygonF{centre - QPointF(0, half), centre + QPointF(half, 0),
                                          centre + QPointF(0, half), centre - QPointF(half, 0)});
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColorOf(Colour::Grey));
    QPainterPath frame;
    frame.addRect(QRectF(0, 0, TileSize, TileSize));
    frame.addRect(QRectF(Frame, Frame, TileSize - 2 * Frame, TileSize - 2 * Frame));
    painter.drawPath(frame);
}

} // namespace tandolo
