#pragma once

#include "maker/reader/PhotoReaderProcess.h"

#include <QByteArray>
#include <optional>

namespace tandolo {

// How the photo reader process hands what it read back to the maker: the
// problem and the note as text, the image's size and format, whether it is
// in sRGB (the reader turns every colour space into it), and its pixels.
// The maker trusts none of it: the reader may have been taken over by the
// photo it decoded.
QByteArray EncodeReadPhoto(const ReaderAnswer& read);

// The same in two parts, so that the pixels need not be copied to be sent:
// what comes before the pixels, and the pixels where the image holds its
// rows one after the other (empty where it does not, or has none; the
// encoding then holds them).
QByteArray EncodeReadPhotoHead(const ReaderAnswer& read);
QByteArrayView ReadPhotoPixels(const QImage& image);

// The photo read, or nothing where the bytes are not what EncodeReadPhoto
// gives for an image of the use's size: at most 80 x 80 for a picture, at
// most WorkingPhotoSide a side for cutting.
std::optional<ReaderAnswer> DecodeReadPhoto(const QByteArray& bytes, PhotoUse use);

} // namespace tandolo
