#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tandolo {

// Limits for the pictures the board accepts. An 80 x 80 field picture is far
// below them; they only keep a hostile file from costing memory and time.
inline constexpr std::int64_t MaxBitmapSide = 8192;
inline constexpr std::int64_t MaxBitmapPixels = 1024 * 1024;
inline constexpr std::size_t MaxBitmapFileBytes = 8 * 1024 * 1024;

// What the header of a Windows bitmap file says about its pixels.
struct BitmapHeader {
    std::uint32_t fileSize = 0; // as stored; often wrong in real files, so never relied on
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for rows stored top-down
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0; // as stored; may be 0 for uncompressed rows
    std::uint32_t paletteEntries = 0;
    std::uint32_t pixelOffset = 0;
    // Uncompressed files only: bytes per row, padded to 4, and for all rows.
    std::uint32_t rowStride = 0;
    std::uint32_t pixelDataSize = 0;

    bool RunLengthEncoded() const { return compression == 1 || compression == 2; }
};

struct BitmapCheckResult {
    // nullptr when the file may be handed to the bitmap reader; otherwise a
    // short reason in plain words.
    const char* problem = nullptr;
    BitmapHeader header;

    bool Ok() const { return problem == nullptr; }
};

// Checks the whole file's bytes before any decoder sees them: signature,
// header layout, sane size, bit depth and compression, palette and pixel data
// inside the file. A file that passes can be decoded without reading past its
// end, so no pixel is left to chance except in run-length streams, which may
// legally skip pixels.
BitmapCheckResult CheckBitmap(std::span<const std::byte> file);

} // namespace tandolo
