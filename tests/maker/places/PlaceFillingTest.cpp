// Which places chosen photos fill: the free motif places in order, or the
// places from the one the parent clicked on, whatever they hold.
#include "maker/places/PlaceFilling.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tandolo {
namespace {

struct FillCase {
    std::string name;
    std::vector<int> occupied;
    int start;
    std::size_t photos;
    std::vector<int> expected;
};

OccupiedPlaces Occupy(const std::vector<int>& places) {
    OccupiedPlaces occupied{};
    for (int place : places) {
        occupied[static_cast<std::size_t>(place)] = true;
    }
    return occupied;
}

std::vector<int> AllMotifs() {
    std::vector<int> places;
    for (int place = 1; place < PlaceCount; ++place) {
        places.push_back(place);
    }
    return places;
}

TEST(PlaceFilling, PlacesFollowTheFreeOnesOrTheChosenStart) {
    const std::vector<FillCase> cases = {
        {"empty folder: a, b, c", {}, NoStartPlace, 3, {1, 2, 3}},
        {"own pictures are skipped", {1, 3}, NoStartPlace, 3, {2, 4, 5}},
        {"the back picture is never free", {}, NoStartPlace, 27, AllMotifs()},
        {"a taken back picture changes nothing", {0}, NoStartPlace, 1, {1}},
        {"only z is free",
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         NoStartPlace,
         3,
         {26}},
        {"every motif taken",
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26},
         NoStartPlace,
         2,
         {}},
        {"from the back picture on", {}, 0, 3, {0, 1, 2}},
        {"from a chosen place, taken ones replaced", {3, 4}, 3, 3, {3, 4, 5}},
        {"from y the places run out", {}, 25, 4, {25, 26}},
        {"no photos", {}, 0, 0, {}},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(PlacesForPhotos(c.photos, c.start, Occupy(c.occupied)), c.expected) << c.name;
    }
}

} // namespace
} // namespace tandolo
