#pragma once

#include "maker/places/PictureSources.h"

#include <QImage>
#include <QString>

namespace tandolo {

// The pixels across a card's picture from a photo: above 300 dpi on the
// card, and as many as the largest 80 x 80 picture enlarged by whole blocks.
inline constexpr int CardPixels = 640;

// A card's picture cut from its photo, or why not (in German, naming the
// photo).
struct PhotoFace {
    QImage image; // CardPixels x CardPixels, RGB888; null when the photo gave none
    QString problem;
};

// Reads the photo through the photo reader, upright and as the crop editor
// reads it, and cuts the crop's square at CardPixels. Holds one photo at a
// time.
PhotoFace CutPhotoFace(const PhotoSource& source);

// The part of the picture the game shows, its top-left 80 x 80 pixels, each
// made a square block of whole pixels, as large as fits CardPixels.
QImage EnlargedFace(const QImage& picture);

} // namespace tandolo
