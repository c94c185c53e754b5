#pragma once

#include <QPointF>
#include <QSizeF>
#include <map>
#include <vector>

namespace tandolo {

// Tells which touch points are taps on a field, each on its own, whatever the
// other fingers do. A tap begins on a field and ends on the same one, having
// slid no more than half a field from where it began; how long it rests does
// not matter, so a toddler's slow tap counts. A contact larger than a field,
// where the device reports its size, is a hand and never taps.
class TouchTaps {
public:
    // Field numbers are 1..32; 0 is no field. Positions, sizes and the field's
    // width are in the same pixels.
    void Begin(int id, int field, QPointF position, QSizeF size, double fieldWidth);
    void Move(int id, QPointF position, QSizeF size);
    // The field the point tapped, or 0; the point is forgotten.
    int End(int id, int fieldUnder, QPointF position);
    // Every point is gone (the touch sequence was cancelled).
    void Forget() { points_.clear(); }
    // Only these points are still down; the others ended unseen.
    void KeepOnly(const std::vector<int>& ids);

private:
    struct Point {
        int field = 0;
        QPointF start;
        double fieldWidth = 0.0;
        bool wandered = false;
    };
    void Follow(Point& point, QPointF position, QSizeF size);

    std::map<int, Point> points_;
};

} // namespace tandolo
