/*
 * Builds an .ico file in memory. Every image is checked and encoded first, as a bitmap header, its
 * palette, colour rows and transparency mask. Then come the directory header, one 16-byte entry
 * per image, and the encoded images in the same order. Each entry holds its image's size and
 * offset from the start of the file, which is why the encoding has to come before the directory.
 */
#include "pictures/generator/IcoWriter.h"

#include "picturefiles/Dib.h"

#include <stdexcept>

namespace tandolo {

namespace {

constexpr std::uint32_t DirectoryHeaderSize = 6;
constexpr std::uint32_t DirectoryEntrySize = 16;

std::vector<std::uint8_t> EncodeImage(const IconImage& icon) {
    const IndexedImage& image = icon.image;
    // 1 bpp gives 2 palette entries and 4 bpp gives 16; exactly that many are written from the
    // image's palette.
    const std::uint32_t colours = 1u << icon.bitsPerPixel;
    const std::vector<std::uint8_t> colourRows =
        PackRowsBottomUp(image.width, image.height, icon.bitsPerPixel, [&image](int x, int y) {
            return image.IsTransparent(x, y) ? 0u : unsigned{image.At(x, y)};
        });
    const std::vector<std::uint8_t> maskRows =
        PackRowsBottomUp(image.width, image.height, 1,
                         [&image](int x, int y) { return image.IsTransparent(x, y) ? 1u : 0u; });

    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    WriteInfoHeader(out,
                    {.width = image.width,
                     .height = 2 * image.height,
                     .bitsPerPixel = icon.bitsPerPixel,
                     .imageSize = static_cast<std::uint32_t>(colourRows.size() + maskRows.size()),
                     .coloursUsed = colours,
                     .pixelsPerMetre = 0});
    WritePalette(out, image.palette.data(), colours);
    out.Bytes(colourRows);
    out.Bytes(maskRows);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> EncodeIconFile(const std::vector<IconImage>& images) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const IconImage& icon : images) {
        if (icon.bitsPerPixel != 1 && icon.bitsPerPixel != 4) {
            throw std::invalid_argument("icon images are 1 or 4 bits per pixel");
        }
        // An entry stores width and height in one byte each, so 255 is the largest size accepted.
        if (icon.image.width < 1 || icon.image.width > 255 || icon.image.height < 1 ||
            icon.image.height > 255) {
            throw std::invalid_argument("icon images are 1 to 255 pixels wide and high");
        }
        encoded.push_back(EncodeImage(icon));
    }

    std::vector<std::uint8_t> file;
    ByteWriter out(file);
    out.U16(0); // reserved
    out.U16(1); // type: icon
    out.U16(static_cast<std::uint16_t>(images.size()));
    // The first image starts after the 6-byte header and all the entries. With three images, that
    // is 6 + 3 × 16 = 54.
    auto offset =
        static_cast<std::uint32_t>(DirectoryHeaderSize + DirectoryEntrySize * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& icon = images[i];
        out.U8(static_cast<std::uint8_t>(icon.image.width));
        out.U8(static_cast<std::uint8_t>(icon.image.height));
        // The colour count byte: 2 for 1 bpp, 16 for 4 bpp.
        out.U8(static_cast<std::uint8_t>(1u << icon.bitsPerPixel));
        out.U8(0);  // reserved
        out.U16(1); // planes
        out.U16(static_cast<std::uint16_t>(icon.bitsPerPixel));
        out.U32(static_cast<std::uint32_t>(encoded[i].size()));
        out.U32(offset);
        offset += static_cast<std::uint32_t>(encoded[i].size());
    }
    for (const auto& image : encoded) {
        out.Bytes(image);
    }
    return file;
}

} // namespace tandolo
