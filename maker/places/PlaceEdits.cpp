#include "maker/places/PlaceEdits.h"

#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "picturefiles/Placeholder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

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
    p.edit = {p.saved, PlaceChange::None, {}};
}

OccupiedPlaces PlaceEdits::Occupied() const {
    OccupiedPlaces occupied{};
    for (int place = 0; place < PlaceCount; ++place) {
        const Place& p = At(place);
        occupied[static_cast<std::size_t>(place)] =
            p.edit.change == PlaceChange::NewPicture ||
            (p.edit.change == PlaceChange::None && p.ownPicture);
    }
    return occupied;
}

bool PlaceEdits::HasChanges() const {
    for (const Place& p : places_) {
        if (p.edit.change != PlaceChange::None) {
            return true;
        }
    }
    return false;
}

void PlaceEdits::BeginStep() {
    if (steps_.empty() || !steps_.back().empty()) {
        steps_.emplace_back();
    }
}

void PlaceEdits::Remember(int place) {
    if (steps_.empty()) {
        steps_.emplace_back();
    }
    Step& step = steps_.back();
    // The first change in a step is the one to go back before.
    if (std::none_of(step.begin(), step.end(),
                     [place](const auto& kept) { return kept.first == place; })) {
        step.emplace_back(place, At(place).edit);
    }
}

void PlaceEdits::SetPicture(int place, const QImage& picture, PhotoSource source) {
    Remember(place);
    At(place).edit = {picture, PlaceChange::NewPicture, std::move(source)};
}

void PlaceEdits::Remove(int place) {
    Place& p = At(place);
    Remember(place);
    if (p.edit.change == PlaceChange::NewPicture) {
        p.edit = {p.saved, PlaceChange::None, {}};
    } else {
        p.edit = {p.shipped, p.ownFile ? PlaceChange::Removed : PlaceChange::None, {}};
    }
}

bool PlaceEdits::CanUndo() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const Step& step) { return !step.empty(); });
}

std::vector<int> PlaceEdits::Undo() {
    while (!steps_.empty() && steps_.back().empty()) {
        steps_.pop_back();
    }
    if (steps_.empty()) {
        return {};
    }
    std::vector<int> places;
    for (auto& [place, edit] : steps_.back()) {
        At(place).edit = std::move(edit);
        places.push_back(place);
    }
    steps_.pop_back();
    std::sort(places.begin(), places.end());
    return places;
}

QStringList PlaceEdits::Save() {
    QStringList problems;
    for (int place = 0; place < PlaceCount; ++place) {
        Place& p = At(place);
        QString problem;
        if (p.edit.change == PlaceChange::NewPicture) {
            problem = WritePicture(p.edit.shown, ownFolder_, place);
        } else if (p.edit.change == PlaceChange::Removed) {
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
    steps_.clear();
    return problems;
}

} // namespace tandolo
