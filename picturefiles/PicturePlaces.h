#pragma once

#include <QString>

namespace tandolo {

// The places a picture can take in the game: place 0 is the back of the cards,
// Picture0.bmp; places 1 to 26 are the motifs Picturea.bmp to Picturez.bmp.
inline constexpr int PlaceCount = 27;
inline constexpr int FirstMotifPlace = 1;

// The width and height of every picture the game shows.
inline constexpr int PictureSide = 80;

// The file name of a place, or an empty string for a number that is no place.
QString PictureFileName(int place);

} // namespace tandolo
