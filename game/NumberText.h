#pragma once

#include <cstdint>
#include <string>

namespace tandolo {

// Sign-position text: " 12" for 12, " 0" for 0, "-5" for -5.
std::string NumberText(std::int16_t n);

} // namespace tandolo
