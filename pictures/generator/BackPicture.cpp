#include "pictures/generator/BackPicture.h"

#include "pictures/generator/Drawing.h"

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

} // namespace tandolo
