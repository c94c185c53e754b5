#pragma once

#include "maker/looks/LookAlike.h"
#include "picturefiles/PicturePlaces.h"

#include <QImage>
#include <array>
#include <optional>
#include <vector>

namespace tandolo {

// Where no other place looks alike.
inline constexpr int NoLookAlike = -1;

struct LookAlikePair {
    int place;
    int otherPlace;
    bool operator==(const LookAlikePair&) const = default;
};

// Keeps a board one a child can win by sight: no two places, the back
// included, show pictures a child could take for the same (LookAlike.h).
// Holds the pictures of the 27 places as the game will show them and which
// of them the parent put there. Looks and distances are kept until a place's
// picture changes, so asking again after a change costs only the new
// comparisons.
class FairBoard {
public:
    FairBoard();

    // What the place shows, and whether the parent put it there (an own
    // picture or a new photo) rather than it coming with the game.
    void Set(int place, const QImage& picture, bool parents);

    // The place whose picture looks most like the picture meant for the
    // given place, or NoLookAlike. The place itself is left out, and so are
    // the waiting places, whose pictures are about to be replaced.
    int LookingLike(const QImage& picture, int place, const std::vector<int>& waiting = {});

    // The pairs of places that look alike, in place order. Only pairs with a
    // picture of the parent's count: the game's own set is fair by itself,
    // and a parent could not change it anyway.
    std::vector<LookAlikePair> LookAlikes();

private:
    struct Place {
        qint64 picture = 0; // the picture's cache key
        std::optional<PictureLook> look;
        bool parents = false;
    };

    // The picture last asked about, with what it was measured against, so
    // that putting it on the board measures nothing twice.
    struct Candidate {
        qint64 picture = 0;
        std::optional<PictureLook> look;
        std::array<double, PlaceCount> distances{};
        std::array<qint64, PlaceCount> against{};
    };

    std::array<Place, PlaceCount> places_;
    Candidate candidate_;
    // Negative where not measured since either picture changed.
    std::array<std::array<double, PlaceCount>, PlaceCount> distances_{};
};

} // namespace tandolo
