/*
 * Low-level writers shared by the picture encoders. ByteWriter appends little-endian values to a
 * vector it only refers to, so that vector must outlive the writer. WriteInfoHeader and
 * WritePalette write through a ByteWriter, while PackRowsBottomUp builds the padded pixel rows as
 * a separate vector, which callers then append with Bytes.
 */
#include "picturefiles/Dib.h"

#include <algorithm>
#include <stdexcept>

namespace tandolo {

void ByteWriter::U16(std::uint16_t value) {
    // Low byte first, so 0x1234 is written as 0x34 and then 0x12.
    U8(static_cast<std::uint8_t>(value & 0xFF));
    U8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        U8(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void ByteWriter::Bytes(const std::vector<std::uint8_t>& data) {
    out_.insert(out_.end(), data.begin(), data.end());
}

std::uint32_t RowStride(int width, int bitsPerPixel) {
    const auto bits = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel);
    // Rounds up to whole 32-bit words. For example, a width of 5 at 4 bits is 20 bits, giving one
    // word, so 4 bytes.
    return (bits + 31) / 32 * 4;
}

void WriteInfoHeader(ByteWriter& out, const InfoHeader& header) {
    // The field order is the one the 40-byte info header layout prescribes.
    out.U32(InfoHeaderSize);
    out.I32(header.width);
    out.I32(header.height);
    out.U16(1); // planes
    out.U16(static_cast<std::uint16_t>(header.bitsPerPixel));
    out.U32(0); // BI_RGB: uncompressed
    out.U32(header.imageSize);
    out.I32(header.pixelsPerMetre);
    out.I32(header.pixelsPerMetre);
    out.U32(header.coloursUsed);
    out.U32(0); // all colours important
}

void WritePalette(ByteWriter& out, const std::uint32_t* colours, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // A colour 0xRRGGBB is written as its blue, green and red bytes, followed by a zero byte.
        out.U8(static_cast<std::uint8_t>(colours[i] & 0xFF));
        out.U8(static_cast<std::uint8_t>((colours[i] >> 8) & 0xFF));
        out.U8(static_cast<std::uint8_t>((colours[i] >> 16) & 0xFF));
        out.U8(0);
    }
}

std::vector<std::uint8_t> PackRowsBottomUp(int width, int height, int bitsPerPixel,
                                           const std::function<unsigned(int x, int y)>& value) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        throw std::invalid_argument("only 1, 4, 8 and 24 bits per pixel are packed");
    }
    const std::uint32_t stride = RowStride(width, bitsPerPixel);
    const auto bpp = static_cast<unsigned>(bitsPerPixel);
    // The mask is 1 for 1 bit, 0xF for 4 bits and 0xFF for 8 bits. std::min keeps the shift at 8
    // for 24 bits, where the mask is not used.
    const unsigned mask = (1u << std::min(bpp, 8u)) - 1;
    // The vector starts zero-filled, so row padding stays 0 and the packing below can OR bits into
    // place.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Row y goes to slot height - 1 - y, so the top row ends up last in the file.
        const std::size_t rowStart =
            static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < width; ++x) {
            const unsigned bit = static_cast<unsigned>(x) * bpp;
            if (bpp == 24) {
                // Blue, green, red: the value's bytes from the lowest.
                const unsigned rgb = value(x, y);
                for (unsigned byte = 0; byte < 3; ++byte) {
                    rows[rowStart + bit / 8 + byte] = static_cast<std::uint8_t>(rgb >> (8 * byte));
                }
                continue;
            }
            // The leftmost pixel takes the highest bits of its byte.
            const unsigned shift = 8 - bpp - bit % 8;
            rows[rowStart + bit / 8] |= static_cast<std::uint8_t>((value(x, y) & mask) << shift);
        }
    }
    return rows;
}

} // namespace tandolo
