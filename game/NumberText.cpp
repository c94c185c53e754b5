#include "game/NumberText.h"

#include <cstdlib>

namespace tandolo {

std::string NumberText(std::int16_t n) {
    // Widen first: -(-32768) does not fit in 16 bits.
    const int value = n;
    // Appending instead of "-" + string: GCC 12 at -O3 warns falsely (restrict) on that.
    std::string text(1, value < 0 ? '-' : ' ');
    text += std::to_string(std::abs(value));
    return text;
}

} // namespace tandolo
