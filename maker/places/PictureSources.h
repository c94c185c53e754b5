#pragma once

#include "maker/picture/PhotoCrop.h"
#include "picturefiles/PicturePlaces.h"

#include <QString>
#include <array>

namespace tandolo {

// Where a picture came from, so that it can be cut again.
struct PhotoSource {
    QString photo; // absolute; empty: none known
    PhotoCrop crop;
};

using PictureSources = std::array<PhotoSource, PlaceCount>;

// The file beside the own pictures that says which photo and crop each of
// them was made from. The game reads only its bitmaps and ignores it.
QString PictureSourcesFileName();

// The sources of the pictures in the folder. A place whose picture file is
// no longer the one its source was written for, changed or put there by
// hand, has none; a missing, damaged or foreign file gives none at all.
PictureSources ReadPictureSources(const QString& folder);

// Records the sources for the pictures now in the folder, each tied to its
// picture file as it is; places without a photo or without a picture file
// are left out. False where the file could not be written.
bool WritePictureSources(const QString& folder, const PictureSources& sources);

} // namespace tandolo
