#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QFile;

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

// Reads a HEIF, HEIC or AVIF photo through libheif, which is loaded at the
// first call. Takes the photo's own thumbnail where it has one with a short
// side of at least `thumbnailShortSide`, otherwise the whole image, which is
// refused as too large if it has more than `maxWholePixels` pixels. Safe to
// call from several threads at once.
HeifPhoto ReadHeifPhoto(QFile& file, int thumbnailShortSide, int shortSide, qint64 maxWholePixels);

} // namespace tandolo
