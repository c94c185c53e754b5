/*
 * Encodes an IndexedImage as a 4-bit bitmap file. Its rows are packed bottom-up by
 * PackRowsBottomUp first, so that their byte count is known for the size fields. Then the file
 * header, info header, palette and rows are written in that order through one ByteWriter. The
 * pixel offset is the two header sizes plus four bytes per palette entry.
 */
#include "BmpWriter.h"

#include "Dib.h"

namespace tandolo {

namespace {

constexpr int BitsPerPixel = 4;
constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::int32_t PixelsPerMetre = 2835; // 72 dpi

} // namespace

std::vector<std::uint8_t> EncodeBitmapFile(const IndexedImage& image) {
    const std::vector<std::uint8_t> rows =
        PackRowsBottomUp(image.width, image.height, BitsPerPixel,
                         [&image](int x, int y) { return unsigned{image.At(x, y)}; });
    // The colours-used field records the real entry count, so a reader does not fall back to the
    // full 16 entries implied by 4 bits.
    const auto paletteSize = static_cast<std::uint32_t>(image.palette.size() * 4);
    const std::uint32_t pixelOffset = FileHeaderSize + InfoHeaderSize + paletteSize;
    const auto fileSize = static_cast<std::uint32_t>(pixelOffset + rows.size());

    std::vector<std::uint8_t> file;
    // The exact final size is reserved, so the writes never reallocate.
    file.reserve(fileSize);
    ByteWriter out(file);
    out.U8('B');
    out.U8('M');
    out.U32(fileSize);
    out.U32(0); // two reserved words
    out.U32(pixelOffset);
    WriteInfoHeader(out, {.width = image.width,
                          .height = image.height, // positive: bottom-up
                          .bitsPerPixel = BitsPerPixel,
                          .imageSize = static_cast<std::uint32_t>(rows.size()),
                          .coloursUsed = static_cast<std::uint32_t>(image.palette.size()),
                          .pixelsPerMetre = PixelsPerMetre});
    WritePalette(out, image.palette.data(), image.palette.size());
    out.Bytes(rows);
    return file;
}

} // namespace tandolo
