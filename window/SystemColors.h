#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace tandolo {

// The colour a Windows system colour code (0x80000000 + index) stands for in
// the given palette. Any other code is taken as a plain 0x00BBGGRR colour.
QColor SystemColor(std::uint32_t code, const QPalette& palette);

} // namespace tandolo
