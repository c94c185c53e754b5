#include "maker/cards/CardSources.h"

#include "picturefiles/PictureLoader.h"
#include "picturefiles/Placeholder.h"
#include "pictures/generator/PictureDrawing.h"

#include <QDir>

namespace tandolo {

namespace {

// The picture the game shows at the place, read as the game reads it.
QImage ShownPicture(const QString& folder, const QString& shippedFolder, int place) {
    const QString name = PictureFileName(place);
    for (const QString& candidate : {folder, shippedFolder}) {
        if (candidate.isEmpty()) {
            continue;
        }
        BitmapFile file = ReadBitmapFile(QDir(candidate).filePath(name));
        if (!file.image.isNull()) {
            return file.image;
        }
    }
    return PlaceholderPicture(name.toStdString());
}

} // namespace

bool IsGamePicture(const QImage& picture, int place) {
    const QImage drawn = DrawPlacePicture(place);
    if (drawn.isNull() || picture.size() != drawn.size()) {
        return false;
    }
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qRgb(qRed(a[x]), qGreen(a[x]), qBlue(a[x])) !=
                qRgb(qRed(b[x]), qGreen(b[x]), qBlue(b[x]))) {
                return false;
            }
        }
    }
    return true;
}

CardSources ChooseCardSources(const QString& folder, const QString& shippedFolder) {
    // Only sources still tied to the picture file as it is come back.
    const PictureSources photos = ReadPictureSources(folder);
    CardSources sources;
    for (int place = 0; place < PlaceCount; ++place) {
        CardSource& source = sources[static_cast<std::size_t>(place)];
        source.picture = ShownPicture(folder, shippedFolder, place);
        const PhotoSource& photo = photos[static_cast<std::size_t>(place)];
        if (!photo.photo.isEmpty()) {
            source.kind = CardSourceKind::Photo;
            source.photo = photo;
        } else if (IsGamePicture(source.picture, place)) {
            source.kind = CardSourceKind::Drawn;
        }
    }
    return sources;
}

} // namespace tandolo
