#include "BmpWriter.h"

#include "Dib.h"

namespace tandolo::pictures {

namespace {

constexpr int kBitsPerPixel = 4;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 dpi

} // namespace

std::vector<std::uint8_t> encodeBitmapFile(const IndexedImage& image) {
    const std::vector<std::uint8_t> rows =
        packRowsBottomUp(image.width, image.height, kBitsPerPixel,
                         [&image](int x, int y) { return unsigned{image.at(x, y)}; });
    const auto paletteSize = static_cast<std::uint32_t>(image.palette.size() * 4);
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    const auto fileSize = static_cast<std::uint32_t>(pixelOffset + rows.size());

    std::vector<std::uint8_t> file;
    file.reserve(fileSize);
    ByteWriter out(file);
    out.u8('B');
    out.u8('M');
    out.u32(fileSize);
    out.u32(0); // two reserved words
    out.u32(pixelOffset);
    writeInfoHeader(out, {.width = image.width,
                          .height = image.height, // positive: bottom-up
                          .bitsPerPixel = kBitsPerPixel,
                          .imageSize = static_cast<std::uint32_t>(rows.size()),
                          .coloursUsed = static_cast<std::uint32_t>(image.palette.size()),
                          .pixelsPerMetre = kPixelsPerMetre});
    writePalette(out, image.palette.data(), image.palette.size());
    out.bytes(rows);
    return file;
}

} // namespace tandolo::pictures
