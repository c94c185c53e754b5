#pragma once

#include <string>

namespace tandolo {

// The name file of a motif place 1..26, "Picturea.wav" .. "Picturez.wav",
// beside the place's picture "Picturea.bmp" .. "Picturez.bmp". Empty for
// place 0, the back, which has no name, and for numbers that are no place.
std::string NameFileName(int place);

} // namespace tandolo
