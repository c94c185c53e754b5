#pragma once

#include <array>
#include <cstdint>

namespace tandolo {

// Colours as 0xRRGGBB.
using Palette = std::array<std::uint32_t, 16>;

// Names for the entries of the picture palette, in palette order.
enum class Colour : std::uint8_t {
    Black,
    Ground, // the dark red behind every motif
    Red,
    Pink,
    Orange,
    Yellow,
    Green,
    DarkGreen,
    SkyBlue,
    Blue,
    Purple,
    Brown,
    Grey,
    LightGrey,
    White,
    Tan,
};

// Picked for toddler drawings: brown, orange, pink and tan matter more
// there than the classic dark cyan, olive or magenta.
const Palette& PicturePalette();

// The classic 16 Windows colours, used for the program icon.
const Palette& WindowsPalette();

std::uint32_t RgbOf(Colour colour);

} // namespace tandolo
