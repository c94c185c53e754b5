#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tandolo {

// A field shows its picture unscaled from the top-left of its client area,
// which is at most this many pixels wide and high (84 x 84 without a
// border, 80 x 80 inside one). Pixels beyond it are never seen.
inline constexpr int MaxShownPictureSide = 84;

// The outcome of reading one picture file.
struct BitmapFile {
    QImage image;    // null when the file gave no picture
    QString problem; // why not, in a few words
    // Whether the bytes got past our header check to the image decoder.
    bool reachedDecoder = false;
};

// Turns the bytes of a Windows bitmap file into the picture a field shows.
// The bytes reach the decoder only when the header check accepts them, and
// pixels a run-length stream skips come out in the palette's first colour
// rather than as leftover memory. The image is cut to the part a field can
// show, at most MaxShownPictureSide pixels each way from the top-left, and is
// RGB32, or premultiplied ARGB32 when the file has an alpha channel.
BitmapFile DecodeBitmap(const QByteArray& bytes);

// Sets Qt's bound on every image a decoder allocates, which is one setting
// for the whole process, to a fence just above what the header check lets
// through. A program that reads nothing but bitmaps (the game) calls it once
// where it starts; nothing changes it afterwards.
void PrepareBitmapDecoding();

} // namespace tandolo
