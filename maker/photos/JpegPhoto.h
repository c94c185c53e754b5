#pragma once

#include "maker/photos/PhotoRead.h"

class QImageReader;

namespace tandolo {

// Reads a JPEG through Qt's reader, which has the decoder scale it by n/8
// while decoding: a JPEG of any size the format allows costs little, unless
// it is progressive and large.
PhotoRead ReadJpegPhoto(PhotoFile& photo, QImageReader* reader);

} // namespace tandolo
