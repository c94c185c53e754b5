#include "window/TouchTaps.h"

#include <QLineF>
#include <algorithm>

namespace tandolo {

void TouchTaps::Begin(int id, int field, QPointF position, QSizeF size, double fieldWidth) {
    Point& point = points_[id];
    point = Point{field, position, fieldWidth, false};
    Follow(point, position, size);
}

void TouchTaps::Move(int id, QPointF position, QSizeF size) {
    const auto found = points_.find(id);
    if (found != points_.end()) {
        Follow(found->second, position, size);
    }
}

int TouchTaps::End(int id, int fieldUnder, QPointF position) {
    const auto found = points_.find(id);
    if (found == points_.end()) {
        return 0;
    }
    Point point = found->second;
    points_.erase(found);
    Follow(point, position, {});
    return !point.wandered && point.field != 0 && fieldUnder == point.field ? point.field : 0;
}

void TouchTaps::KeepOnly(const std::vector<int>& ids) {
    std::erase_if(points_, [&ids](const auto& point) {
        return std::find(ids.begin(), ids.end(), point.first) == ids.end();
    });
}

// A point that once went too far or was as large as a hand stays no tap, even
// if it comes back.
void TouchTaps::Follow(Point& point, QPointF position, QSizeF size) {
    const double halfField = point.fieldWidth / 2.0;
    if (QLineF(point.start, position).length() > halfField || size.width() > point.fieldWidth ||
        size.height() > point.fieldWidth) {
        point.wandered = true;
    }
}

} // namespace tandolo
