#pragma once

#include "maker/photos/PhotoRead.h"

class QImageReader;

namespace tandolo {

// Reads a photo Qt's readers decode whole (PNG, GIF, BMP, WebP, TIFF):
// refused where its pixels would cost too much, taking its turn where they
// cost much (WholeDecoding).
PhotoRead ReadQtPhoto(PhotoFile& photo, QImageReader* reader);

// Decodes into `image` (which may be filled beforehand) with the reader as
// set up; refused as damaged where the decoder warned of damage or failed.
PhotoRead DecodeWithQt(PhotoFile& photo, QImageReader& reader, QImage image,
                       std::shared_ptr<WholeDecoding> turn);

// As stored, before any turn by the EXIF orientation; bitmaps stored
// top-down report a negative height.
QSize StoredSize(QImageReader& reader);

} // namespace tandolo
