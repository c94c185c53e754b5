#include "picturefiles/Palette.h"

namespace tandolo {

const Palette& PicturePalette() {
    static constexpr Palette palette{
        0x000000, // Black
        0x800000, // Ground
        0xF01818, // Red
        0xFF90C8, // Pink
        0xFF8C00, // Orange
        0xFFE800, // Yellow
        0x40D030, // Green
        0x106818, // DarkGreen
        0x70D0FF, // SkyBlue
        0x2050F0, // Blue
        0x9040D0, // Purple
        0xA86430, // Brown
        0x8C8C8C, // Grey
        0xD0D0D0, // LightGrey
        0xFFFFFF, // White
        0xF0CC8C, // Tan
    };
    return palette;
}

const Palette& WindowsPalette() {
    static constexpr Palette palette{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return palette;
}

std::uint32_t RgbOf(Colour colour) {
    return PicturePalette()[static_cast<std::size_t>(colour)];
}

} // namespace tandolo
