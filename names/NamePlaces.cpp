/*
 * Maps a motif place to the name of its sound file: place 1 gives "Picturea.wav", place 3
 * "Picturec.wav", and anything outside 1..26 gives an empty string.
 */
#include "names/NamePlaces.h"

namespace tandolo {

namespace {

constexpr int FirstMotif = 1;
constexpr int LastMotif = 26;

} // namespace

std::string NameFileName(int place) {
    if (place < FirstMotif || place > LastMotif) {
        return {};
    }
    return std::string("Picture") + static_cast<char>('a' + (place - FirstMotif)) + ".wav";
}

} // namespace tandolo
