#include "maker/picker/PhotoThumbnails.h"

#include "maker/photos/PhotoFolder.h"
#include "maker/picture/PhotoConversion.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace tandolo {

namespace {

// Thumbnails are read two at a time: each holds one photo decoded at a
// reduced size, and the machine has other work.
constexpr int MaxReadsAtOnce = 2;

} // namespace

Thumbnail ReadThumbnail(const QString& photoPath, int /*side*/) {
    // The reader gives the preview at PreviewPhotoSide; the model scales it
    // to its own side where that is smaller.
    UprightPhoto read = ReadPhoto(photoPath, PhotoUse::Preview);
    return {std::move(read.image), std::move(read.problem)};
}

PhotoThumbnails::PhotoThumbnails(ThumbnailReader read, int side, QObject* parent)
    : QAbstractListModel(parent), read_(std::move(read)), side_(side),
      currentListing_(std::make_shared<std::atomic<int>>(0)) {
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, MaxReadsAtOnce));
}

PhotoThumbnails::~PhotoThumbnails() {
    currentListing_->store(-1);
    pool_.clear();
    pool_.waitForDone();
}

void PhotoThumbnails::SetFolder(const QString& folder) {
    beginResetModel();
    pool_.clear();
    currentListing_->store(++listing_);
    folder_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    entries_.clear();
    const QDir dir(folder_);
    QStringList folders;
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable | QDir::Executable)) {
        folders << dir.filePath(name);
    }
    SortByName(folders);
    for (const QString& path : folders) {
        entries_.push_back({path, true});
    }
    for (const QString& path : PhotosInFolder(folder_)) {
        entries_.push_back({path, false});
    }
    endResetModel();
}

int PhotoThumbnails::PhotoCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.folder; }));
}

QString PhotoThumbnails::Path(int row) const {
    return row >= 0 && row < rowCount() ? entries_[static_cast<std::size_t>(row)].path : QString();
}

bool PhotoThumbnails::IsFolder(int row) const {
    return row >= 0 && row < rowCount() && entries_[static_cast<std::size_t>(row)].folder;
}

bool PhotoThumbnails::HasThumbnail(int row) const {
    return row >= 0 && row < rowCount() &&
           entries_[static_cast<std::size_t>(row)].reading == Reading::Done;
}

int PhotoThumbnails::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant PhotoThumbnails::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(entry.path).fileName();
    case Qt::ToolTipRole:
        return entry.problem.isEmpty() ? QDir::toNativeSeparators(entry.path) : entry.problem;
    case Qt::DecorationRole:
        if (entry.folder) {
            return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
        }
        if (entry.reading != Reading::Done) {
            return Placeholder();
        }
        if (entry.thumbnail.isNull()) {
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        return entry.thumbnail;
    case PathRole:
        return entry.path;
    case FolderRole:
        return entry.folder;
    default:
        return {};
    }
}

void PhotoThumbnails::Read(const std::vector<int>& rows, int priority) {
    for (const int row : rows) {
        if (row < 0 || row >= rowCount()) {
            continue;
        }
        Entry& entry = entries_[static_cast<std::size_t>(row)];
        if (entry.folder || entry.reading != Reading::NotAsked) {
            continue;
        }
        entry.reading = Reading::Asked;
        pool_.start(
            [this, read = read_, current = currentListing_, listing = listing_, row,
             path = entry.path, side = side_] {
                if (current->load() != listing) {
                    return;
                }
                Thumbnail thumbnail = read(path, side);
                if (current->load() != listing) {
                    return;
                }
                // Delivered on the model's thread; dropped with the model.
                QMetaObject::invokeMethod(
                    this, [this, listing, row, thumbnail] { Take(listing, row, thumbnail); },
                    Qt::QueuedConnection);
            },
            priority);
    }
}

void PhotoThumbnails::Take(int listing, int row, const Thumbnail& thumbnail) {
    if (listing != listing_ || row >= rowCount()) {
        return;
    }
    Entry& entry = entries_[static_cast<std::size_t>(row)];
    entry.reading = Reading::Done;
    entry.problem = thumbnail.problem;
    if (!thumbnail.image.isNull()) {
        entry.thumbnail =
            QPixmap::fromImage(thumbnail.image.width() > side_ || thumbnail.image.height() > side_
                                   ? thumbnail.image.scaled(side_, side_, Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation)
                                   : thumbnail.image);
    }
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DecorationRole, Qt::ToolTipRole});
    emit ThumbnailRead(row);
}

const QPixmap& PhotoThumbnails::Placeholder() const {
    if (placeholder_.isNull()) {
        // A pale frame where the photo will be, so the grid does not jump.
        placeholder_ = QPixmap(side_, side_);
        placeholder_.fill(Qt::transparent);
        QPainter painter(&placeholder_);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.setBrush(QColor(0, 0, 0, 12));
        painter.drawRect(QRect(side_ / 8, side_ / 8, side_ * 3 / 4, side_ * 3 / 4 - 1));
    }
    return placeholder_;
}

} // namespace tandolo
