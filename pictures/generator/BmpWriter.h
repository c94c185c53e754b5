#pragma once

#include "IndexedImage.h"

#include <cstdint>
#include <vector>

namespace tandolo {

// A complete 4-bit .bmp file: file header, BITMAPINFOHEADER, 16-entry
// palette and uncompressed bottom-up rows.
std::vector<std::uint8_t> EncodeBitmapFile(const IndexedImage& image);

} // namespace tandolo
