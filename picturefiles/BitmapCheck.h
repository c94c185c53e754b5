#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tandolo {

// Limits for the pictures the board accepts. A field shows at most 84 x 84
// pixels of them; the limits leave room for photos saved as bitmaps (640 x 480
// pixels, 1.2 MB in 32 bits) and keep a hostile file from costing much memory
// and time: every field reads its picture anew, 32 times for a new game.
inline constexpr std::int64_t MaxBitmapSide = 8192;
inline constexpr std::int64_t MaxBitmapPixels = 640 * 480;
inline constexpr std::size_t MaxBitmapFileBytes = 1280 * 1024;

// What the header of a Windows bitmap file says about its pixels.
struct BitmapHeader {
    std::uint32_t fileSize = 0; // as stored; often wrong in real files, so never relied on
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for rows stored top-down
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;      // as stored; may be 0 for uncompressed rows
    std::uint32_t paletteEntries = 0; // as the file lays them out, maybe more than the bits reach
    std::uint32_t pixelOffset = 0;
    // Uncompressed files only: bytes per row, padded to 4, and for all rows.
    std::uint32_t rowStride = 0;
    std::uint32_t pixelDataSize = 0;
    // Windows 4 and 5 headers only.
    std::uint32_t alphaMask = 0;

    bool RunLengthEncoded() const { return compression == 1 || compression == 2; }
    // Whether the decoder gives the picture an alpha channel: bit-field
    // masks with an alpha mask, or 32-bit rows whose header names the top
    // byte as alpha.
    bool HasAlpha() const {
        return headerSize >= 108 &&
               ((compression == 3 && alphaMask != 0) ||
                (compression == 0 && bitCount == 32 && alphaMask == 0xFF000000U));
    }
};

struct BitmapCheckResult {
    // nullptr when the file may be handed to the bitmap reader; otherwise a
    // short reason in plain words.
    const char* problem = nullptr;
    BitmapHeader header;

    bool Ok() const { return problem == nullptr; }
};

// Checks the whole file's bytes before any decoder sees them: signature,
// header layout, sane size, bit depth and compression, colour masks, palette
// and pixel data inside the file, and run-length streams code by code. A file
// that passes is read by the decoder as the check read it, without reading
// past its end, so no pixel is left to chance except those a run-length
// stream legally skips.
BitmapCheckResult CheckBitmap(std::span<const std::byte> file);

} // namespace tandolo
