#pragma once

#include "maker/photos/PhotoRead.h"

#include <QString>

namespace tandolo {

// Reads a photo upright (by its EXIF orientation or HEIF transforms),
// decoded as small as `decoded` allows where its decoder can scale. The
// format is told by the content, not the name, and read by its row of the
// format table (PhotoFormats.h). Only regular files are opened; files whose
// pixels would cost too much memory or time are refused before decoding,
// damaged or incomplete ones after. Safe to call from several threads at once.
PhotoRead ReadUpright(const QString& photoPath, DecodedSide decoded);

// Sets Qt's bound on every image a decoder allocates, which is one setting
// for the whole process, to what photos need, and routes the decoders'
// warnings to the readers instead of the terminal. The picture maker calls
// it once where it starts, before any thread reads; nothing changes it
// afterwards. The game's bitmaps stay far below the bound: their header
// check bounds them.
void PreparePhotoDecoding();

} // namespace tandolo
