#include "maker/cards/CardFaces.h"

#include "maker/picture/PhotoConversion.h"
#include "picturefiles/PicturePlaces.h"

#include <algorithm>

namespace tandolo {

PhotoFace CutPhotoFace(const PhotoSource& source) {
    UprightPhoto read = ReadWorkingPhoto(source.photo);
    if (read.image.isNull()) {
        return {QImage(), read.problem};
    }
    QImage face = CutPicture(std::move(read.image), source.crop, CardPixels);
    if (face.isNull()) {
        return {QImage(), read.problem};
    }
    return {std::move(face), QString()};
}

QImage EnlargedFace(const QImage& picture) {
    const QImage shown =
        picture.copy(QRect(0, 0, PictureSide, PictureSide).intersected(picture.rect()));
    if (shown.isNull()) {
        return QImage();
    }
    const int block = std::max(1, CardPixels / std::max(shown.width(), shown.height()));
    // Without smoothing every pixel becomes a block of the same colour.
    return shown.convertToFormat(QImage::Format_RGB888)
        .scaled(shown.width() * block, shown.height() * block, Qt::IgnoreAspectRatio,
                Qt::FastTransformation);
}

} // namespace tandolo
