#pragma once

#include <QByteArray>
#include <QImage>

namespace tandolo::test {

struct HeifFile {
    // The pixels as stored in the file.
    QImage stored;
    // How a viewer is to show them, as the EXIF orientation values 1 to 8;
    // written as the file's own turn and mirror transforms.
    int orientation = 1;
    // A thumbnail stored with the photo, with the same transforms: this
    // image, as stored, scaled by libheif to fit a square of the side given;
    // none where null.
    QImage thumbnail;
    int thumbnailSide = 0;
    bool av1 = false; // AVIF rather than HEIC
};

// The photo as a HEIC or AVIF file, written with libheif's encoders.
QByteArray HeifEncoded(const HeifFile& file);

} // namespace tandolo::test
