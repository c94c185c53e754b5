#include "game/NumberText.h"

#include <cstdlib>

namespace tandolo {

std::string NumberText(std::int16_t n) {
    // Widen first: -(-32768) does not fit in 16 bits.
    const int value = n;
    return (value < 0 ? "-" : " ") + std::to_string(std::abs(value));
}

} // namespace tandolo
