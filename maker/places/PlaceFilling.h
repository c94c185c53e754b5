#pragma once

#include "picturefiles/PicturePlaces.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tandolo {

// Which places already have a picture of the parent's own.
using OccupiedPlaces = std::array<bool, PlaceCount>;

// No place chosen: the photos go to the free motif places.
inline constexpr int NoStartPlace = -1;

// The places that photoCount chosen photos fill, in the order of the photos.
// From a start place the parent chose, the photos take that place and the
// ones after it, whatever they hold. Without one they take the free motif
// places in order; the back picture changes only when the parent chose it.
// The list is shorter than photoCount when the places run out.
std::vector<int> PlacesForPhotos(std::size_t photoCount, int startPlace,
                                 const OccupiedPlaces& occupied);

} // namespace tandolo
