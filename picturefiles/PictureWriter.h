#pragma once

#include <QImage>
#include <QString>

namespace tandolo {

// Saves an 80 x 80 picture as the uncompressed 24-bit Windows bitmap of the
// given place (see PicturePlaces.h) in the folder, creating the folder. The
// file is written under a temporary name in the folder and renamed into place
// only once complete, on the disk and checked with the game's own header
// check, so a failure leaves the old picture as it was. Returns an empty
// string, or what went wrong in German (see FileErrorText.h).
QString WritePicture(const QImage& picture, const QString& folder, int place);

// Removes the picture of a place from the folder, so the game shows its
// shipped picture there again. Nothing to remove is no error. Returns an empty
// string, or what went wrong in German.
QString RemovePicture(const QString& folder, int place);

} // namespace tandolo
