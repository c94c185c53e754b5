#pragma once

#include <QImage>

namespace tandolo {

// The face-down side of every card: a regular diamond pattern in blue and
// grey, with none of the dark red ground of the motifs.
QImage DrawBackPicture();

} // namespace tandolo
