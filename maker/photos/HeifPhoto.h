#pragma once

#include "maker/photos/PhotoRead.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class QFile;
class QImageReader;

namespace tandolo {

// How reading a HEIF photo went.
enum class HeifOutcome {
    Decoded,
    NoLibrary, // libheif is not installed
    NoDecoder, // libheif is, but without a decoder for the photo's codec
    Damaged,   // a HEIF file, but cut short or broken
    TooLarge,  // only the whole image could be decoded, and that is too large
    Unreadable,
};

struct HeifPhoto {
    HeifOutcome outcome = HeifOutcome::Unreadable;
    // Upright as the file asks (its turns and mirrors applied), reduced to a
    // short side of at least `shortSide` where it was larger, RGB32 or
    // premultiplied ARGB32, with the file's colour space where it has one.
    QImage image;
    QSize size;       // of the photo, upright
    bool av1 = false; // the photo is AVIF rather than HEIC
};

// Tells a HEIF, HEIC or AVIF file by the brands in its first bytes.
bool IsHeifFile(const QByteArray& head);
// The same for AVIF files, and for the HEIF files that are not AVIF.
bool IsAvifFile(const QByteArray& head);
bool IsHeicFile(const QByteArray& head);

// The format table's reader of HEIF, HEIC and AVIF photos: for a picture a
// thumbnail of a picture's side will do; for cutting, only one as large as
// the working copy. Whole images beyond MaxPhotoPixels are refused.
PhotoRead ReadHeifFile(PhotoFile& photo, QImageReader* reader);

// Reads a HEIF, HEIC or AVIF photo through libheif, which is loaded at the
// first call. Takes the photo's own thumbnail where it has one with a short
// side of at least `thumbnailShortSide`, otherwise the whole image, which is
// refused as too large if it has more than `maxWholePixels` pixels. Safe to
// call from several threads at once.
HeifPhoto ReadHeifPhoto(QFile& file, int thumbnailShortSide, int shortSide, qint64 maxWholePixels);

} // namespace tandolo
