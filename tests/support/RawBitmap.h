#pragma once

// Byte-exact Windows bitmap files for the header check and the loader tests,
// written without Qt so that any header field can be set to any value.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tandolo::test {

struct RawBitmap {
    std::int32_t width = 80;
    std::int32_t height = 80;
    std::uint16_t bitCount = 4;
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
    std::uint32_t coloursUsed = 0;
    // Windows 4 and 5 headers only.
    std::uint32_t alphaMask = 0;
    // Bit-field files with a shorter header: whether the colour masks follow it.
    bool masksAfterHeader = true;
    // 0x00RRGGBB; missing entries are black.
    std::vector<std::uint32_t> palette = {};
    // Everything after the palette (or the colour masks that follow a
    // Windows 3.x or OS/2 2.x header). Left empty, uncompressed files get rows
    // of zeros of the right length.
    std::vector<std::byte> pixels = {};
};

std::vector<std::byte> BuildBitmap(const RawBitmap& raw);

// An 8-bit or 4-bit run-length file whose stream is the given bytes, with a
// full palette of black.
std::vector<std::byte> BuildRunLength(std::uint16_t bitCount, std::int32_t width,
                                      std::int32_t height, const std::vector<int>& stream);

// Where the pixel data starts in a file built from that description.
std::size_t PixelOffset(const RawBitmap& raw);

void PutU16(std::vector<std::byte>& file, std::size_t at, std::uint32_t value);
void PutU32(std::vector<std::byte>& file, std::size_t at, std::uint32_t value);

} // namespace tandolo::test
