#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tandolo {

// The pieces that .bmp and .ico files share: little-endian fields, the
// 40-byte BITMAPINFOHEADER, palettes and bottom-up rows padded to 4 bytes.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t value) { out_.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void Bytes(const std::vector<std::uint8_t>& data);

private:
    std::vector<std::uint8_t>& out_;
};

inline constexpr std::uint32_t InfoHeaderSize = 40;

std::uint32_t RowStride(int width, int bitsPerPixel);

struct InfoHeader {
    int width = 0;
    int height = 0; // as stored: icons store twice the image height
    int bitsPerPixel = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::int32_t pixelsPerMetre = 0;
};

void WriteInfoHeader(ByteWriter& out, const InfoHeader& header);

// Palette entries are stored as blue, green, red, reserved.
void WritePalette(ByteWriter& out, const std::uint32_t* colours, std::size_t count);

// Packs values of bitsPerPixel (1, 4 or 8) each, last row first; at 24 bits
// each value is a colour 0xRRGGBB, stored as blue, green, red.
std::vector<std::uint8_t> PackRowsBottomUp(int width, int height, int bitsPerPixel,
                                           const std::function<unsigned(int x, int y)>& value);

} // namespace tandolo
