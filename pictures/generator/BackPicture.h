#pragma once

#include <QImage>

class QPainter;

namespace tandolo {

// The face-down side of every card: a regular diamond pattern in blue and
// grey, with none of the dark red ground of the motifs.
QImage DrawBackPicture();

// The same pattern drawn from its shapes on the painter's 80 x 80 square,
// for any size the painter is scaled to.
void PaintBackPicture(QPainter& painter);

} // namespace tandolo
