#include "maker/looks/FairBoard.h"

#include <algorithm>

namespace tandolo {

namespace {

constexpr double NotMeasured = -1.0;

} // namespace

FairBoard::FairBoard() {
    for (auto& row : distances_) {
        row.fill(NotMeasured);
    }
}

void FairBoard::Set(int place, const QImage& picture, bool parents) {
    const auto at = static_cast<std::size_t>(place);
    Place& p = places_.at(at);
    p.parents = parents;
    // Copies of a picture share its cache key; a changed one gets a new one.
    if (p.look && p.picture == picture.cacheKey()) {
        return;
    }
    const bool asked = candidate_.look && candidate_.picture == picture.cacheKey();
    p.picture = picture.cacheKey();
    if (asked) {
        p.look = candidate_.look;
    } else {
        p.look.emplace(picture);
    }
    for (std::size_t other = 0; other < places_.size(); ++other) {
        const double distance =
            asked && candidate_.against[other] == places_[other].picture && other != at
                ? candidate_.distances[other]
                : NotMeasured;
        distances_[at][other] = distance;
        distances_[other][at] = distance;
    }
}

int FairBoard::LookingLike(const QImage& picture, int place, const std::vector<int>& waiting) {
    if (!candidate_.look || candidate_.picture != picture.cacheKey()) {
        candidate_.picture = picture.cacheKey();
        candidate_.look.emplace(picture);
        candidate_.against.fill(0);
    }
    int closest = NoLookAlike;
    double closestDistance = LookAlikeBelow;
    for (int other = 0; other < PlaceCount; ++other) {
        const auto at = static_cast<std::size_t>(other);
        const Place& p = places_[at];
        if (other == place || !p.look ||
            std::find(waiting.begin(), waiting.end(), other) != waiting.end()) {
            continue;
        }
        if (candidate_.against[at] != p.picture) {
            candidate_.distances[at] = LookDistance(*candidate_.look, *p.look);
            candidate_.against[at] = p.picture;
        }
        const double distance = candidate_.distances[at];
        if (distance < closestDistance) {
            closest = other;
            closestDistance = distance;
        }
    }
    return closest;
}

std::vector<LookAlikePair> FairBoard::LookAlikes() {
    std::vector<LookAlikePair> pairs;
    for (int place = 0; place < PlaceCount; ++place) {
        const Place& p = places_[static_cast<std::size_t>(place)];
        for (int other = place + 1; other < PlaceCount; ++other) {
            const Place& o = places_[static_cast<std::size_t>(other)];
            if (!p.look || !o.look || (!p.parents && !o.parents)) {
                continue;
            }
            double& distance =
                distances_[static_cast<std::size_t>(place)][static_cast<std::size_t>(other)];
            if (distance == NotMeasured) {
                distance = LookDistance(*p.look, *o.look);
            }
            if (distance < LookAlikeBelow) {
                pairs.push_back({place, other});
            }
        }
    }
    return pairs;
}

} // namespace tandolo
