#include "IcoWriter.h"

#include "Dib.h"

#include <stdexcept>

namespace tandolo::pictures {

namespace {

constexpr std::uint32_t kDirectoryHeaderSize = 6;
constexpr std::uint32_t kDirectoryEntrySize = 16;

std::vector<std::uint8_t> encodeImage(const IconImage& icon) {
    const IndexedImage& image = icon.image;
    const std::uint32_t colours = 1u << icon.bitsPerPixel;
    const std::vector<std::uint8_t> colourRows =
        packRowsBottomUp(image.width, image.height, icon.bitsPerPixel, [&image](int x, int y) {
            return image.isTransparent(x, y) ? 0u : unsigned{image.at(x, y)};
        });
    const std::vector<std::uint8_t> maskRows =
        packRowsBottomUp(image.width, image.height, 1,
                         [&image](int x, int y) { return image.isTransparent(x, y) ? 1u : 0u; });

    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    writeInfoHeader(out,
                    {.width = image.width,
                     .height = 2 * image.height,
                     .bitsPerPixel = icon.bitsPerPixel,
                     .imageSize = static_cast<std::uint32_t>(colourRows.size() + maskRows.size()),
                     .coloursUsed = colours,
                     .pixelsPerMetre = 0});
    writePalette(out, image.palette.data(), colours);
    out.bytes(colourRows);
    out.bytes(maskRows);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> encodeIconFile(const std::vector<IconImage>& images) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const IconImage& icon : images) {
        if (icon.bitsPerPixel != 1 && icon.bitsPerPixel != 4) {
            throw std::invalid_argument("icon images are 1 or 4 bits per pixel");
        }
        if (icon.image.width < 1 || icon.image.width > 255 || icon.image.height < 1 ||
            icon.image.height > 255) {
            throw std::invalid_argument("icon images are 1 to 255 pixels wide and high");
        }
        encoded.push_back(encodeImage(icon));
    }

    std::vector<std::uint8_t> file;
    ByteWriter out(file);
    out.u16(0); // reserved
    out.u16(1); // type: icon
    out.u16(static_cast<std::uint16_t>(images.size()));
    auto offset =
        static_cast<std::uint32_t>(kDirectoryHeaderSize + kDirectoryEntrySize * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& icon = images[i];
        out.u8(static_cast<std::uint8_t>(icon.image.width));
        out.u8(static_cast<std::uint8_t>(icon.image.height));
        out.u8(static_cast<std::uint8_t>(1u << icon.bitsPerPixel));
        out.u8(0);  // reserved
        out.u16(1); // planes
        out.u16(static_cast<std::uint16_t>(icon.bitsPerPixel));
        out.u32(static_cast<std::uint32_t>(encoded[i].size()));
        out.u32(offset);
        offset += static_cast<std::uint32_t>(encoded[i].size());
    }
    for (const auto& image : encoded) {
        out.bytes(image);
    }
    return file;
}

} // namespace tandolo::pictures
