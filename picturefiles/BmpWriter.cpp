/*
 * Writes in-memory pictures as uncompressed, bottom-up .bmp files. Each public function fixes a
 * bit depth, lets PackRowsBottomUp pull every pixel through a lambda, and passes the packed rows
 * to AssembleFile. AssembleFile writes the file header, the 40-byte info header, the palette and
 * the rows, in that order, into one byte vector.
 */
#include "picturefiles/BmpWriter.h"

#include "picturefiles/Dib.h"

#include <span>

namespace tandolo {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
// 72 dots per inch divided by 0.0254 metres per inch is about 2834.6, rounded to 2835.
constexpr std::int32_t PixelsPerMetre = 2835; // 72 dpi

// File header, info header, palette and rows packed as PackRowsBottomUp does.
std::vector<std::uint8_t> AssembleFile(int width, int height, int bitsPerPixel,
                                       std::span<const std::uint32_t> palette,
                                       const std::vector<std::uint8_t>& rows) {
    // Each palette entry takes 4 bytes. A 16-colour palette gives 64 bytes and a pixel offset of
    // 14 + 40 + 64 = 118; with no palette the offset is 54.
    const auto paletteSize = static_cast<std::uint32_t>(palette.size() * 4);
    const std::uint32_t pixelOffset = FileHeaderSize + InfoHeaderSize + paletteSize;
    const auto fileSize = static_cast<std::uint32_t>(pixelOffset + rows.size());

    std::vector<std::uint8_t> file;
    file.reserve(fileSize);
    ByteWriter out(file);
    out.U8('B');
    out.U8('M');
    out.U32(fileSize);
    out.U32(0); // two reserved words
    out.U32(pixelOffset);
    // coloursUsed is the palette length, so it is 0 for the true-colour file.
    WriteInfoHeader(out, {.width = width,
                          .height = height, // positive: bottom-up
                          .bitsPerPixel = bitsPerPixel,
                          .imageSize = static_cast<std::uint32_t>(rows.size()),
                          .coloursUsed = static_cast<std::uint32_t>(palette.size()),
                          .pixelsPerMetre = PixelsPerMetre});
    WritePalette(out, palette.data(), palette.size());
    out.Bytes(rows);
    return file;
}

} // namespace

std::vector<std::uint8_t> EncodeBitmapFile(const IndexedImage& image) {
    constexpr int bitsPerPixel = 4;
    // The lambda returns the palette index, and PackRowsBottomUp keeps only its low 4 bits.
    return AssembleFile(
        image.width, image.height, bitsPerPixel, image.palette,
        PackRowsBottomUp(image.width, image.height, bitsPerPixel,
                         [&image](int x, int y) { return unsigned{image.At(x, y)}; }));
}

std::vector<std::uint8_t> EncodeTrueColourBitmapFile(const QImage& image) {
    constexpr int bitsPerPixel = 24;
    // After conversion to RGB32, pixel() gives 0xFFRRGGBB; the mask below drops the top byte and
    // leaves 0xRRGGBB for packing.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return AssembleFile(
        rgb.width(), rgb.height(), bitsPerPixel, {},
        PackRowsBottomUp(rgb.width(), rgb.height(), bitsPerPixel,
                         [&rgb](int x, int y) { return rgb.pixel(x, y) & 0xFFFFFFU; }));
}

} // namespace tandolo
