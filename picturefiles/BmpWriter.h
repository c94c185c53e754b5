#pragma once

#include "picturefiles/IndexedImage.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace tandolo {

// A complete 4-bit .bmp file: file header, BITMAPINFOHEADER, 16-entry
// palette and uncompressed bottom-up rows.
std::vector<std::uint8_t> EncodeBitmapFile(const IndexedImage& image);

// A complete 24-bit .bmp file: file header, BITMAPINFOHEADER and uncompressed
// bottom-up rows, no palette. Any alpha channel is left out.
std::vector<std::uint8_t> EncodeTrueColourBitmapFile(const QImage& image);

} // namespace tandolo
