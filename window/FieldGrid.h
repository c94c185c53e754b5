#pragma once

#include <QRect>
#include <cstdint>

namespace tandolo {

// A field's outer size in the window's own pixels.
inline constexpr int FieldSize = 84;

// Column and row (1-based) of field n. Fields 1..16 fill the left half in
// 2 x 2 blocks; field 16 + k lies where field k would after half a turn of
// the board.
int FieldColumn(std::int16_t n);
int FieldRow(std::int16_t n);
// The field's outer rectangle in the window: 84 x 84 pixels on a 88-pixel grid.
QRect FieldRect(std::int16_t n);

} // namespace tandolo
