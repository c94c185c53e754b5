#include "BackPicture.h"

#include "Drawing.h"

#include <cstdlib>

namespace tandolo::pictures {

namespace {

constexpr int kCell = 16; // diamonds per row: 80 / 16 = 5, whole at both edges
constexpr int kFrame = 2;

} // namespace

QImage drawBackPicture() {
    QImage tile = newTile(Colour::Blue);
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            // Twice the distance from the pixel centre to its cell centre,
            // so that the diamond test stays in whole numbers.
            const int dx = std::abs(2 * (x % kCell) + 1 - kCell);
            const int dy = std::abs(2 * (y % kCell) + 1 - kCell);
            const int reach = dx + dy;
            Colour colour = reach < kCell    ? Colour::Blue
                            : reach == kCell ? Colour::Grey
                                             : Colour::LightGrey;
            if (x < kFrame || y < kFrame || x >= kTileSize - kFrame || y >= kTileSize - kFrame) {
                colour = Colour::Grey;
            }
            tile.setPixelColor(x, y, qColour(colour));
        }
    }
    return tile;
}

} // namespace tandolo::pictures
