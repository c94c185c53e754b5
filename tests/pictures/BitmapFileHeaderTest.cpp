/*
 * A bitmap is built byte by byte from fixed field offsets and then handed to
 * parseBitmapFileHeader, which returns either the header or a reason string. One test reads every
 * field of the valid file. One applies changes the parser must accept. One applies single breaking
 * changes and checks only that the reason holds a keyword. Every case starts from a fresh
 * smallBitmap, so each change is tested on its own.
 */
#include "pictures/BitmapFileHeader.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tandolo::BitmapFileHeader;
using tandolo::parseBitmapFileHeader;
using Bytes = std::vector<std::uint8_t>;

// Writes little-endian, low byte first, as bitmap fields are stored.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first, so 118 becomes the bytes 76 00 00 00 in hex.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A 5 x 2 bitmap at 4 bits per pixel: rows of 3 bytes padded to 4, after a
// 16-entry palette. Laid out field by field, independently of our writer.
Bytes smallBitmap() {
    // 14 bytes of file header, 40 of info header, 16 palette entries of 4 bytes, and 2 rows of 4
    // bytes make 126 bytes. Five pixels at 4 bits are 20 bits, 3 bytes, padded to 4.
    Bytes bytes(14 + 40 + 64 + 8, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    // The pixels start after both headers and the palette: 14 + 40 + 64 = 118.
    put32(bytes, 10, 14 + 40 + 64);
    put32(bytes, 14, 40);
    put32(bytes, 18, 5);
    put32(bytes, 22, 2);
    put16(bytes, 26, 1);
    put16(bytes, 28, 4);
    put32(bytes, 30, 0);
    put32(bytes, 34, 8);
    put32(bytes, 46, 16);
    return bytes;
}

// Gives an empty string when parsing succeeded, so it serves only as the failure message.
std::string errorOf(const Bytes& bytes) {
    const auto result = parseBitmapFileHeader(bytes);
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
}

TEST(BitmapFileHeader, ReadsTheFieldsOfAValidFile) {
    const Bytes bytes = smallBitmap();
    const auto result = parseBitmapFileHeader(bytes);
    ASSERT_TRUE(std::holds_alternative<BitmapFileHeader>(result)) << errorOf(bytes);
    const auto& header = std::get<BitmapFileHeader>(result);
    EXPECT_EQ(header.fileSize, bytes.size());
    EXPECT_EQ(header.pixelOffset, 118u);
    EXPECT_EQ(header.infoHeaderSize, 40u);
    EXPECT_EQ(header.width, 5);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitsPerPixel, 4);
    EXPECT_EQ(header.compression, tandolo::kBitmapRgb);
    EXPECT_EQ(header.imageSize, 8u);
    EXPECT_EQ(header.paletteEntries, 16u);
    EXPECT_EQ(header.rowStride, 4u);
    EXPECT_EQ(header.pixelDataSize, 8u);
}

TEST(BitmapFileHeader, AcceptsTheOptionalForms) {
    const struct {
        const char* name;
        std::function<void(Bytes&)> change;
        std::uint32_t paletteEntries;
    } cases[] = {
        {"colours used 0 means the full palette", [](Bytes& b) { put32(b, 46, 0); }, 16},
        {"a smaller palette", [](Bytes& b) { put32(b, 46, 2); }, 2},
        {"image size 0 for uncompressed rows", [](Bytes& b) { put32(b, 34, 0); }, 16},
        {"top-down rows", [](Bytes& b) { put32(b, 22, static_cast<std::uint32_t>(-2)); }, 16},
    };
    for (const auto& c : cases) {
        Bytes bytes = smallBitmap();
        c.change(bytes);
        const auto result = parseBitmapFileHeader(bytes);
        ASSERT_TRUE(std::holds_alternative<BitmapFileHeader>(result))
            << c.name << ": " << errorOf(bytes);
        EXPECT_EQ(std::get<BitmapFileHeader>(result).paletteEntries, c.paletteEntries) << c.name;
    }
}

TEST(BitmapFileHeader, RejectsBrokenFilesWithAReason) {
    // The size field is set to the new length, so only the missing row bytes are wrong. At 125
    // bytes the pixels need 118 + 8 = 126, one byte too many.
    const auto truncate = [](std::size_t size) {
        return [size](Bytes& b) {
            b.resize(size);
            put32(b, 2, static_cast<std::uint32_t>(b.size()));
        };
    };
    const struct {
        const char* name;
        std::function<void(Bytes&)> change;
        const char* reason;
    } cases[] = {
        {"too short for the headers", [](Bytes& b) { b.resize(53); }, "too short"},
        {"wrong signature", [](Bytes& b) { b[1] = 'A'; }, "signature"},
        {"size field too large", [](Bytes& b) { put32(b, 2, 127); }, "file size"},
        {"trailing bytes", [](Bytes& b) { b.push_back(0); }, "file size"},
        {"other info header", [](Bytes& b) { put32(b, 14, 108); }, "info header"},
        {"zero width", [](Bytes& b) { put32(b, 18, 0); }, "dimensions"},
        {"zero height", [](Bytes& b) { put32(b, 22, 0); }, "dimensions"},
        {"two planes", [](Bytes& b) { put16(b, 26, 2); }, "planes"},
        {"3 bits per pixel", [](Bytes& b) { put16(b, 28, 3); }, "bit depth"},
        {"RLE4 compression", [](Bytes& b) { put32(b, 30, 2); }, "compressed"},
        {"17 colours at 4 bits", [](Bytes& b) { put32(b, 46, 17); }, "palette entries"},
        {"pixels inside the palette", [](Bytes& b) { put32(b, 10, 100); }, "pixel offset"},
        {"wrong image size", [](Bytes& b) { put32(b, 34, 6); }, "image size"},
        {"rows cut short", truncate(125), "past the end"},
        {"rows wider than stored",
         [](Bytes& b) {
             // Width 9 at 4 bits is 36 bits, 5 bytes, padded to 8, so rows need 16 bytes past
             // offset 118, which ends at 134 and beyond 126. Image size 0 keeps the image-size
             // check from firing first.
             put32(b, 18, 9);
             put32(b, 34, 0);
         },
         "past the end"},
    };
    for (const auto& c : cases) {
        Bytes bytes = smallBitmap();
        c.change(bytes);
        const std::string error = errorOf(bytes);
        // Only the keyword is matched, so the wording around it may change. Other cases follow the
        // same logic: 127 is not the actual 126 bytes, 53 is one short of the 54 header bytes, 17
        // entries exceed the 16 of 4 bits, and offset 100 lies inside the palette that ends at
        // 118.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": got \"" << error << "\"";
    }
}

} // namespace
