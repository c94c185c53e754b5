#include "maker/PlaceEdits.h"

#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "picturefiles/Placeholder.h"

#include <QDir>
#include <QFileInfo>

namespace tandolo {

PlaceEdits::PlaceEdits(QString ownFolder, QString shippedFolder)
    : ownFolder_(std::move(ownFolder)), shippedFolder_(std::move(shippedFolder)) {
    for (int place = 0; place < PlaceCount; ++place) {
        ReadFolder(place);
    }
}

const PlaceEdits::Place& PlaceEdits::At(int place) const {
    return places_.at(static_cast<std::size_t>(place));
}

PlaceEdits::Place& PlaceEdits::At(int place) {
    return places_.at(static_cast<std::size_t>(place));
}

void PlaceEdits::ReadFolder(int place) {
    Place& p = At(place);
    const QString name = PictureFileName(place);
    // Without a pictures folder there is no own picture; a bare name would
    // be read from the current folder.
    const QString ownPath = ownFolder_.isEmpty() ? QString() : QDir(ownFolder_).filePath(name);
    const BitmapFile own = ownPath.isEmpty() ? BitmapFile{} : ReadBitmapFile(ownPath);
    if (p.shipped.isNull()) {
        const BitmapFile shipped = ReadBitmapFile(QDir(shippedFolder_).filePath(name));
        p.shipped = shipped.image.isNull() ? PlaceholderPicture(name.toStdString()) : shipped.image;
    }
    p.ownPicture = !own.image.isNull();
    p.ownFile =
        !ownPath.isEmpty() && (QFileInfo::exists(ownPath) || QFileInfo(ownPath).isSymLink());
    p.saved = p.ownPicture ? own.image : p.shipped;
    p.shown = p.saved;
    p.change = PlaceChange::None;
}

OccupiedPlaces PlaceEdits::Occupied() const {
    OccupiedPlaces occupied{};
    for (int place = 0; place < PlaceCount; ++place) {
        const Place& p = At(place);
        occupied[static_cast<std::size_t>(place)] =
            p.change == PlaceChange::NewPicture || (p.change == PlaceChange::None && p.ownPicture);
    }
    return occupied;
}

bool PlaceEdits::HasChanges() const {
    for (const Place& p : places_) {
        if (p.change != PlaceChange::None) {
            return true;
        }
    }
    return false;
}

void PlaceEdits::SetPicture(int place, const QImage& picture) {
    Place& p = At(place);
    p.shown = picture;
    p.change = PlaceChange::NewPicture;
}

void PlaceEdits::Remove(int place) {
    Place& p = At(place);
    p.shown = p.shipped;
    p.change = p.ownFile ? PlaceChange::Removed : PlaceChange::None;
}

QStringList PlaceEdits::Save() {
    QStringList problems;
    for (int place = 0; place < PlaceCount; ++place) {
        Place& p = At(place);
        QString problem;
        if (p.change == PlaceChange::NewPicture) {
            problem = WritePicture(p.shown, ownFolder_, place);
        } else if (p.change == PlaceChange::Removed) {
            problem = RemovePicture(ownFolder_, place);
        } else {
            continue;
        }
        if (problem.isEmpty()) {
            ReadFolder(place);
        } else {
            problems.append(problem);
        }
    }
    return problems;
}

} // namespace tandolo
