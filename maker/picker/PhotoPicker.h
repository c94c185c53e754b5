#pragma once

#include "maker/picker/PhotoThumbnails.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;
class QToolButton;

namespace tandolo {

// Photos chosen by sight: the photos of a folder as upright thumbnails,
// which come while the parent looks, and its sub-folders to go into. Several
// photos are chosen at once, or all of the folder. Starts in the folder photos
// were last chosen from and remembers the one they are chosen from now.
class PhotoPicker final : public QDialog {
    Q_OBJECT

public:
    explicit PhotoPicker(QWidget* parent = nullptr, ThumbnailReader read = ReadThumbnail);

    void SetFolder(const QString& folder);
    QString Folder() const;
    // The chosen photos in the order shown.
    QStringList SelectedPhotos() const;
    // Chooses every photo of the folder.
    void SelectAllPhotos();

    QListView* View() const { return view_; }
    PhotoThumbnails* Thumbnails() const { return thumbnails_; }
    QToolButton* UpButton() const { return up_; }
    QLineEdit* FolderField() const { return folder_; }
    QPushButton* TakeButton() const { return take_; }
    QPushButton* AllButton() const { return all_; }
    QString StatusText() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Opened(const QModelIndex& index);
    // Asks for the thumbnails shown, then those of the next screen.
    void ReadShown();
    void ChooseOtherFolder();
    void UpdateStatus();

    PhotoThumbnails* thumbnails_ = nullptr;
    QListView* view_ = nullptr;
    QLineEdit* folder_ = nullptr; // shows the folder, or takes one typed
    QToolButton* up_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* take_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* reading_ = nullptr;
};

// Where the desktop's own file dialog goes through its portal (a sandboxed
// maker, or the portal asked for as Qt's platform theme), that dialog shows
// photos and reaches the parent's files; elsewhere the maker's own picker
// does.
bool UsesDesktopPortal();

} // namespace tandolo
