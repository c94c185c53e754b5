#pragma once

#include <QImage>
#include <string>

namespace tandolo {

// An 80 x 80 stand-in for a picture file that could not be loaded: the
// back picture gets a hatched tile, each motif its letter on a tile of its
// own colour, so pairs can still be matched.
QImage PlaceholderPicture(const std::string& fileName);

} // namespace tandolo
