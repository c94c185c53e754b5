#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace tandolo {

// The one palette role that stands for a Windows system colour code
// (0x80000000 + index). Whatever shows a system colour, a label or the
// window's own background, takes it from this role.
QPalette::ColorRole SystemColorRole(std::uint32_t code);

// The colour a Windows system colour code stands for in the given palette.
// Any other code is taken as a plain 0x00BBGGRR colour.
QColor SystemColor(std::uint32_t code, const QPalette& palette);

} // namespace tandolo
