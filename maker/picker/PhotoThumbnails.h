#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tandolo {

// A photo's preview: upright, its longer side at most the side asked for.
struct Thumbnail {
    QImage image;    // null when the photo gave none
    QString problem; // why not, in German, naming the file
};
using ThumbnailReader = std::function<Thumbnail(const QString& photoPath, int side)>;

// Through the photo reader process, as every photo is read, decoded as small
// as the format allows (a JPEG scaled while decoding, a HEIC's stored
// thumbnail).
Thumbnail ReadThumbnail(const QString& photoPath, int side);

// The sub-folders and photos of one folder, the photos with their
// thumbnails. Thumbnails are read off the window's thread for the rows asked
// for, so the photos a parent sees come first, in the order shown; the
// entries and a placeholder are there at once.
class PhotoThumbnails final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole + 1, FolderRole };

    PhotoThumbnails(ThumbnailReader read, int side, QObject* parent = nullptr);
    // Waits for the thumbnails being read; the others are dropped.
    ~PhotoThumbnails() override;

    // Lists the folder anew; thumbnails still coming for the last one are
    // dropped.
    void SetFolder(const QString& folder);
    QString Folder() const { return folder_; }
    int Side() const { return side_; }
    int PhotoCount() const;
    QString Path(int row) const;
    bool IsFolder(int row) const;
    // The row's thumbnail has been read, or the photo gave none.
    bool HasThumbnail(int row) const;
    // Reads the thumbnails of these rows not read or asked for yet, in this
    // order, before any asked for with a lower priority.
    void Read(const std::vector<int>& rows, int priority);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void ThumbnailRead(int row);

private:
    enum class Reading { NotAsked, Asked, Done };
    struct Entry {
        QString path;
        bool folder = false;
        Reading reading = Reading::NotAsked;
        QPixmap thumbnail = {};
        QString problem = {};
    };

    void Take(int listing, int row, const Thumbnail& thumbnail);
    const QPixmap& Placeholder() const;

    ThumbnailReader read_;
    int side_;
    QString folder_;
    std::vector<Entry> entries_;
    mutable QPixmap placeholder_;
    // Which listing is current, shared with the readers so that those of an
    // earlier folder stop before decoding.
    int listing_ = 0;
    std::shared_ptr<std::atomic<int>> currentListing_;
    QThreadPool pool_;
};

} // namespace tandolo
