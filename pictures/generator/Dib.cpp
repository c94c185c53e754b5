/*
 * Writes little-endian values and the parts of an uncompressed device-independent bitmap: the info
 * header, palette entries and pixel rows. ByteWriter appends bytes to an output vector, and the
 * free functions write through it in whatever order the caller needs. Pixel rows are packed at 1,
 * 4 or 8 bits, stored bottom row first, with each row padded to a multiple of 4 bytes.
 */
#include "Dib.h"

#include <stdexcept>

namespace tandolo::pictures {

// Low byte first, so 0x1234 is written as 0x34 then 0x12.
void ByteWriter::u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value & 0xFF));
    u8(static_cast<std::uint8_t>(value >> 8));
}

// The same little-endian order over four bytes, taken at shifts 0, 8, 16 and 24.
void ByteWriter::u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        u8(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void ByteWriter::bytes(const std::vector<std::uint8_t>& data) {
    out_.insert(out_.end(), data.begin(), data.end());
}

// Rounds a row's bits up to whole 32-bit words. Width 5 at 4 bpp is 20 bits, which is one word or
// 4 bytes; width 9 at 4 bpp is 36 bits, which is two words or 8 bytes.
std::uint32_t rowStride(int width, int bitsPerPixel) {
    const auto bits = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel);
    return (bits + 31) / 32 * 4;
}

void writeInfoHeader(ByteWriter& out, const InfoHeader& header) {
    out.u32(kInfoHeaderSize);
    out.i32(header.width);
    out.i32(header.height);
    out.u16(1); // planes
    out.u16(static_cast<std::uint16_t>(header.bitsPerPixel));
    out.u32(0); // BI_RGB: uncompressed
    out.u32(header.imageSize);
    out.i32(header.pixelsPerMetre);
    out.i32(header.pixelsPerMetre);
    out.u32(header.coloursUsed);
    out.u32(0); // all colours important
}

// Each colour is read as 0xRRGGBB and written as blue, green, red, then a zero byte.
void writePalette(ByteWriter& out, const std::uint32_t* colours, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out.u8(static_cast<std::uint8_t>(colours[i] & 0xFF));
        out.u8(static_cast<std::uint8_t>((colours[i] >> 8) & 0xFF));
        out.u8(static_cast<std::uint8_t>((colours[i] >> 16) & 0xFF));
        out.u8(0);
    }
}

// value(x, y) is called once per pixel, with y counted from the top, and only its low bits survive
// the mask. The buffer starts zeroed, so OR-ing pixels in needs no clearing and the padding bytes
// stay zero.
std::vector<std::uint8_t> packRowsBottomUp(int width, int height, int bitsPerPixel,
                                           const std::function<unsigned(int x, int y)>& value) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) {
        throw std::invalid_argument("only 1, 4 and 8 bits per pixel are packed");
    }
    const std::uint32_t stride = rowStride(width, bitsPerPixel);
    const auto bpp = static_cast<unsigned>(bitsPerPixel);
    const unsigned mask = (1u << bpp) - 1;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A top-down y is stored bottom-up: with height 3, y 0 fills the last row block.
        const std::size_t rowStart =
            static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel takes the highest bits of its byte.
            const unsigned bit = static_cast<unsigned>(x) * bpp;
            // At 4 bpp, x 0 gets shift 4 and x 1 gets shift 0. At 1 bpp, x 3 is bit 3, so its
            // shift is 8 - 1 - 3 = 4.
            const unsigned shift = 8 - bpp - bit % 8;
            rows[rowStart + bit / 8] |= static_cast<std::uint8_t>((value(x, y) & mask) << shift);
        }
    }
    return rows;
}

} // namespace tandolo::pictures
