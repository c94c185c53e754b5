/*
 * Parses the 14-byte file header and the 40-byte info header of a .bmp with explicit little-endian
 * reads. It refuses anything but single-plane, uncompressed data of a known depth whose size
 * fields agree with the file. It also derives the palette entry count, the row stride and the
 * pixel data size. It checks that the pixel data starts after the palette and ends within the
 * file. Failures come back as the string alternative of the variant.
 */
#include "pictures/BitmapFileHeader.h"

#include <cstdlib>

namespace tandolo {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Bytes are assembled low first. The length check at the top guarantees 54 bytes, which covers
// every offset read, the last being 46 to 49.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(readU32(bytes, at));
}

bool supportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

BitmapHeaderResult parseBitmapFileHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize) {
        return "file too short for the headers: " + std::to_string(file.size()) + " bytes";
    }
    if (file[0] != 'B' || file[1] != 'M') {
        return std::string("signature is not BM");
    }
    BitmapFileHeader header;
    header.fileSize = readU32(file, 2);
    header.pixelOffset = readU32(file, 10);
    header.infoHeaderSize = readU32(file, 14);
    header.width = readI32(file, 18);
    header.height = readI32(file, 22);
    header.planes = readU16(file, 26);
    header.bitsPerPixel = readU16(file, 28);
    header.compression = readU32(file, 30);
    header.imageSize = readU32(file, 34);
    const std::uint32_t coloursUsed = readU32(file, 46);

    if (header.fileSize != file.size()) {
        return "file size field says " + std::to_string(header.fileSize) + ", file has " +
               std::to_string(file.size()) + " bytes";
    }
    if (header.infoHeaderSize != kInfoHeaderSize) {
        return "info header is " + std::to_string(header.infoHeaderSize) + " bytes, not 40";
    }
    // A negative height, meaning rows stored top-down, passes; a zero width or height and a
    // negative width do not.
    if (header.width <= 0 || header.height == 0) {
        return "bad dimensions " + std::to_string(header.width) + " x " +
               std::to_string(header.height);
    }
    if (header.planes != 1) {
        return "planes is " + std::to_string(header.planes) + ", not 1";
    }
    if (!supportedDepth(header.bitsPerPixel)) {
        return "unknown bit depth " + std::to_string(header.bitsPerPixel);
    }
    if (header.compression != kBitmapRgb) {
        return "compressed (method " + std::to_string(header.compression) + ")";
    }

    // Depths above 8 bits give 0, meaning no default palette and no upper bound. At 4 bits with a
    // zero colours-used field, there are 16 entries and the palette ends at 54 + 64 = 118.
    const std::uint64_t maxColours = header.bitsPerPixel <= 8 ? 1u << header.bitsPerPixel : 0;
    header.paletteEntries = coloursUsed != 0 ? coloursUsed : static_cast<std::uint32_t>(maxColours);
    if (maxColours != 0 && header.paletteEntries > maxColours) {
        return std::to_string(header.paletteEntries) + " palette entries for " +
               std::to_string(header.bitsPerPixel) + " bits per pixel";
    }
    const std::uint64_t paletteEnd =
        kFileHeaderSize + kInfoHeaderSize + 4ull * header.paletteEntries;
    if (header.pixelOffset < paletteEnd) {
        return "pixel offset " + std::to_string(header.pixelOffset) +
               " lies inside the headers or the palette";
    }

    // Widening to 64 bits before abs keeps the most negative 32-bit height from overflowing.
    const auto rows = static_cast<std::uint64_t>(std::abs(std::int64_t{header.height}));
    // Bits per row are rounded up to a multiple of 32, then turned into bytes: 80 pixels at 4 bits
    // give (320 + 31) / 32 * 4 = 40 bytes, and 80 rows need 3200.
    const std::uint64_t stride =
        (std::uint64_t{static_cast<std::uint32_t>(header.width)} * header.bitsPerPixel + 31) / 32 *
        4;
    const std::uint64_t dataSize = stride * rows;
    if (header.imageSize != 0 && header.imageSize != dataSize) {
        return "image size field says " + std::to_string(header.imageSize) + ", rows need " +
               std::to_string(dataSize);
    }
    // Done in 64 bits, so the sum cannot wrap past the file size.
    if (header.pixelOffset + dataSize > file.size()) {
        return "pixel data of " + std::to_string(dataSize) + " bytes at offset " +
               std::to_string(header.pixelOffset) + " runs past the end of the file";
    }
    // These narrowings fit, since the data ends within the file, whose size equals the 32-bit size
    // field.
    header.rowStride = static_cast<std::uint32_t>(stride);
    header.pixelDataSize = static_cast<std::uint32_t>(dataSize);
    return header;
}

} // namespace tandolo
