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
    // How the encoder stores the colours: x265's chroma layout ("420",
    // "422", "444"), the colour description written (matrix coefficients
    // as ITU-T H.273 numbers them, and the range; the encoder's own where
    // the matrix is negative) and the bits per sample (8 or 10).
    const char* chroma = nullptr;
    int matrix = -1;
    bool fullRange = true;
    int bits = 8;
};

// The photo as a HEIC or AVIF file, written with libheif's encoders.
QByteArray HeifEncoded(const HeifFile& file);

} // namespace tandolo::test
