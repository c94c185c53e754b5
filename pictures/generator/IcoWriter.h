#pragma once

#include "picturefiles/IndexedImage.h"

#include <cstdint>
#include <vector>

namespace tandolo {

struct IconImage {
    IndexedImage image;
    int bitsPerPixel = 4; // 1 or 4: uses the first 2 or 16 palette entries
};

// A Windows .ico file. Each image is a BITMAPINFOHEADER with doubled
// height, followed by its palette, the colour (XOR) rows and the 1-bit
// transparency (AND) mask.
std::vector<std::uint8_t> EncodeIconFile(const std::vector<IconImage>& images);

} // namespace tandolo
