#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

namespace tandolo {

// Which part of a photo becomes a picture: the photo turned clockwise by
// quarter turns, then a square cut from the turned photo.
struct PhotoCrop {
    int quarterTurns = 0; // 0 to 3, clockwise
    // In fractions of the turned photo's width and height, so that it means
    // the same part of a photo read at any size. Empty: the largest centred
    // square.
    QRectF square;

    friend bool operator==(const PhotoCrop&, const PhotoCrop&) = default;
};

// The size of a photo of that size turned by quarter turns.
QSize TurnedSize(QSize upright, int quarterTurns);

// The crop's square in pixels of a turned photo of that size: a square,
// inside the photo, at least one pixel.
QRect CropSquare(const PhotoCrop& crop, QSize turned);

// The crop of a square given in pixels of the turned photo of that size.
PhotoCrop CropOf(QRect square, QSize turned, int quarterTurns);

// The same part of the photo after turning it by further quarter turns,
// negative ones anticlockwise.
PhotoCrop Turned(const PhotoCrop& crop, int quarterTurns);

// The crop's square in pixels of the upright photo of that size, before the
// turn.
QRect UprightSquare(const PhotoCrop& crop, QSize upright);

} // namespace tandolo
