#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace tandolo {

// The headers of an uncompressed Windows .bmp file with the 40-byte
// BITMAPINFOHEADER, read without Qt so that the picture files can be
// checked independently of the image library that displays them.
struct BitmapFileHeader {
    std::uint32_t fileSize = 0; // as stored; equal to the real size when parsed
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoHeaderSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // positive: rows stored bottom-up
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;      // as stored; may be 0 for uncompressed data
    std::uint32_t paletteEntries = 0; // from the colours-used field or the bit depth
    std::uint32_t rowStride = 0;      // bytes per row, padded to 4
    std::uint32_t pixelDataSize = 0;  // rowStride times the number of rows
};

inline constexpr std::uint32_t kBitmapRgb = 0; // BI_RGB, no compression

using BitmapHeaderResult = std::variant<BitmapFileHeader, std::string>;

// Parses and checks the headers of a whole file's bytes. Returns the fields,
// or a message that says what is wrong.
BitmapHeaderResult parseBitmapFileHeader(std::span<const std::uint8_t> file);

} // namespace tandolo
