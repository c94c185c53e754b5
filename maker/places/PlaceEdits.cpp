#include "maker/places/PlaceEdits.h"

#include "names/NameFile.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"
#include "picturefiles/FileErrorText.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "picturefiles/Placeholder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tandolo {

PlaceEdits::PlaceEdits(QString ownFolder, QString shippedFolder)
    : ownFolder_(std::move(ownFolder)), shippedFolder_(std::move(shippedFolder)) {
    const PictureSources sources = ReadPictureSources(ownFolder_);
    for (int place = 0; place < PlaceCount; ++place) {
        At(place).savedSource = sources[static_cast<std::size_t>(place)];
        ReadFolder(place);
        ReadName(place);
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
    if (!p.ownPicture) {
        p.savedSource = {};
    }
    p.edit.shown = p.saved;
    p.edit.change = PlaceChange::None;
    p.edit.source = p.savedSource;
}

namespace {

// The name file of a motif place in the folder; empty for the back or
// without a folder.
QString NamePath(const QString& folder, int place) {
    const std::string file = NameFileName(place);
    return folder.isEmpty() || file.empty() ? QString()
                                            : QDir(folder).filePath(QString::fromStdString(file));
}

} // namespace

void PlaceEdits::ReadName(int place) {
    Place& p = At(place);
    const QString path = NamePath(ownFolder_, place);
    p.savedName.clear();
    p.nameFile = false;
    if (!path.isEmpty()) {
        NameSound sound = ReadNameFile(QFile::encodeName(path).toStdString());
        // A file the game refuses is no name, but removing the name removes it.
        p.nameFile = !sound.missing;
        if (sound.Ok() && !sound.missing) {
            p.savedName = std::move(sound.samples);
        }
    }
    p.edit.name = p.savedName;
    p.edit.nameChange = NameChange::None;
}

QString PlaceEdits::SaveName(int place) {
    const Place& p = At(place);
    const QString path = NamePath(ownFolder_, place);
    const QString letter = QChar(u'a' + (place - FirstMotifPlace));
    if (path.isEmpty()) {
        return QStringLiteral("Kein Ordner für den Namen von „%1“.").arg(letter);
    }
    if (p.edit.nameChange == NameChange::NewName) {
        if (!QDir().mkpath(ownFolder_)) {
            return QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.")
                .arg(QDir::toNativeSeparators(ownFolder_));
        }
        if (const int error = WriteNameFile(QFile::encodeName(path).toStdString(), p.edit.name);
            error != 0) {
            return QStringLiteral("Der Name für „%1“ wurde nicht gespeichert: %2")
                .arg(letter, FileErrorText(error, ownFolder_));
        }
    } else if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        return QStringLiteral("Der Name für „%1“ ließ sich nicht entfernen: %2")
            .arg(letter, FileErrorText(error, ownFolder_));
    }
    return QString();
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
        if (p.edit.change != PlaceChange::None || p.edit.nameChange != NameChange::None) {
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
    // A new change: what was taken back stays so.
    undone_.clear();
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
    Edit& edit = At(place).edit;
    edit.shown = picture;
    edit.change = PlaceChange::NewPicture;
    edit.source = std::move(source);
}

void PlaceEdits::Remove(int place) {
    Place& p = At(place);
    Remember(place);
    if (p.edit.change == PlaceChange::NewPicture) {
        p.edit.shown = p.saved;
        p.edit.change = PlaceChange::None;
        p.edit.source = p.savedSource;
    } else {
        p.edit.shown = p.shipped;
        p.edit.change = p.ownFile ? PlaceChange::Removed : PlaceChange::None;
        p.edit.source = {};
    }
}

void PlaceEdits::SetName(int place, std::vector<std::int16_t> samples) {
    if (NameFileName(place).empty() || samples.empty()) {
        return;
    }
    Remember(place);
    Edit& edit = At(place).edit;
    edit.name = std::move(samples);
    edit.nameChange = NameChange::NewName;
}

void PlaceEdits::RemoveName(int place) {
    Place& p = At(place);
    if (!p.nameFile && p.edit.nameChange == NameChange::None) {
        return;
    }
    Remember(place);
    p.edit.name.clear();
    p.edit.nameChange = p.nameFile ? NameChange::Removed : NameChange::None;
}

bool PlaceEdits::CanUndo() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const Step& step) { return !step.empty(); });
}

PlaceEdits::Step PlaceEdits::Restore(Step step) {
    Step back;
    for (auto& [place, edit] : step) {
        back.emplace_back(place, std::move(At(place).edit));
        At(place).edit = std::move(edit);
    }
    return back;
}

namespace {

template <typename Step> std::vector<int> PlacesOf(const Step& step) {
    std::vector<int> places;
    for (const auto& kept : step) {
        places.push_back(kept.first);
    }
    std::sort(places.begin(), places.end());
    return places;
}

} // namespace

std::vector<int> PlaceEdits::Undo() {
    while (!steps_.empty() && steps_.back().empty()) {
        steps_.pop_back();
    }
    return TakeBack(steps_, undone_);
}

bool PlaceEdits::CanRedo() const {
    return !undone_.empty();
}

std::vector<int> PlaceEdits::Redo() {
    return TakeBack(undone_, steps_);
}

std::vector<int> PlaceEdits::TakeBack(std::vector<Step>& from, std::vector<Step>& to) {
    if (from.empty()) {
        return {};
    }
    Step step = std::move(from.back());
    from.pop_back();
    const std::vector<int> places = PlacesOf(step);
    to.push_back(Restore(std::move(step)));
    return places;
}

QStringList PlaceEdits::Save() {
    QStringList problems;
    // A folder that takes no files refuses every picture for the same
    // reason: said once, rather than once a picture.
    if (HasChanges() && QFileInfo(ownFolder_).isDir() &&
        ::faccessat(AT_FDCWD, QFile::encodeName(ownFolder_).constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        problems
            << QStringLiteral("Nichts wurde gespeichert: %1").arg(FileErrorText(error, ownFolder_));
        return problems;
    }
    bool saved = false;
    for (int place = 0; place < PlaceCount; ++place) {
        Place& p = At(place);
        if (p.edit.nameChange != NameChange::None) {
            if (const QString problem = SaveName(place); problem.isEmpty()) {
                ReadName(place);
            } else {
                problems.append(problem);
            }
        }
        QString problem;
        if (p.edit.change == PlaceChange::NewPicture) {
            problem = WritePicture(p.edit.shown, ownFolder_, place);
        } else if (p.edit.change == PlaceChange::Removed) {
            problem = RemovePicture(ownFolder_, place);
        } else {
            continue;
        }
        if (problem.isEmpty()) {
            p.savedSource =
                p.edit.change == PlaceChange::NewPicture ? p.edit.source : PhotoSource{};
            ReadFolder(place);
            saved = true;
        } else {
            problems.append(problem);
        }
    }
    if (saved) {
        PictureSources sources;
        for (int place = 0; place < PlaceCount; ++place) {
            sources[static_cast<std::size_t>(place)] = At(place).savedSource;
        }
        // The pictures are saved whether or not this is; only cutting them
        // again later needs it.
        WritePictureSources(ownFolder_, sources);
    }
    steps_.clear();
    undone_.clear();
    problems.removeDuplicates();
    return problems;
}

} // namespace tandolo
