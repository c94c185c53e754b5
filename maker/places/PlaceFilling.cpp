#include "maker/places/PlaceFilling.h"

namespace tandolo {

std::vector<int> PlacesForPhotos(std::size_t photoCount, int startPlace,
                                 const OccupiedPlaces& occupied) {
    std::vector<int> places;
    const bool chosen = startPlace >= 0 && startPlace < PlaceCount;
    for (int place = chosen ? startPlace : 1; place < PlaceCount && places.size() < photoCount;
         ++place) {
        if (chosen || !occupied[static_cast<std::size_t>(place)]) {
            places.push_back(place);
        }
    }
    return places;
}

} // namespace tandolo
