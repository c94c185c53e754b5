#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace tandolo {

// The picture of a place as the picture set has it: place 0 the back, places
// 1 to 26 the motifs; an 80 x 80 tile in palette colours, before it is
// written as a 16-colour file. Null for a number that is no place.
QImage DrawPlacePicture(int place);

// The same picture drawn afresh into the square `target` at any size, from
// its shapes rather than from its pixels: crisp on paper. Draws nothing for
// a number that is no place. The painter's state is kept.
void PaintPlacePicture(QPainter& painter, int place, const QRectF& target);

} // namespace tandolo
