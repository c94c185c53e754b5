#pragma once

#include "picturefiles/Palette.h"

#include <cstdint>
#include <vector>

class QImage;

namespace tandolo {

// A picture reduced to palette indices, rows top-down, ready for the file writers.
struct IndexedImage {
    int width = 0;
    int height = 0;
    Palette palette{};
    std::vector<std::uint8_t> indices;
    // Empty for an opaque image; otherwise one flag per pixel.
    std::vector<bool> transparent;

    std::uint8_t At(int x, int y) const;
    bool IsTransparent(int x, int y) const;
};

// Maps every pixel to the nearest palette colour. Pixels that are less than
// half opaque become transparent (index 0).
IndexedImage Quantise(const QImage& image, const Palette& palette);

} // namespace tandolo
