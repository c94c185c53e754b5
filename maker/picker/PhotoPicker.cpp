#include "maker/picker/PhotoPicker.h"

#include "maker/reader/PhotoReaderProcess.h"
#include "maker/picker/PhotoFolderSetting.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tandolo {

namespace {

constexpr int ThumbnailSide = PreviewPhotoSide;

} // namespace

PhotoPicker::PhotoPicker(QWidget* parent, ThumbnailReader read) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Fotos wählen"));
    thumbnails_ = new PhotoThumbnails(std::move(read), ThumbnailSide, this);

    up_ = new QToolButton(this);
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(QStringLiteral("Zum übergeordneten Ordner"));
    folder_ = new QLineEdit(this);
    folder_->setToolTip(QStringLiteral("Einen Ordner eintippen und mit der Eingabetaste öffnen"));
    // Return here opens the folder typed, rather than taking the photos.
    folder_->installEventFilter(this);
    auto* folderLabel = new QLabel(QStringLiteral("&Ordner:"), this);
    folderLabel->setBuddy(folder_);
    auto* pictures = new QPushButton(QStringLiteral("&Bilder"), this);
    pictures->setToolTip(QStringLiteral("Zum Bilder-Ordner"));
    auto* other = new QPushButton(QStringLiteral("&Anderer Ordner …"), this);
    connect(up_, &QToolButton::clicked, this, [this] {
        QDir dir(Folder());
        if (dir.cdUp()) {
            SetFolder(dir.path());
        }
    });
    connect(pictures, &QPushButton::clicked, this, [this] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        SetFolder(QFileInfo(folder).isDir() ? folder : QDir::homePath());
    });
    connect(other, &QPushButton::clicked, this, &PhotoPicker::ChooseOtherFolder);
    auto* top = new QHBoxLayout;
    top->addWidget(up_);
    top->addWidget(folderLabel);
    top->addWidget(folder_, 1);
    top->addWidget(pictures);
    top->addWidget(other);

    view_ = new QListView(this);
    view_->setModel(thumbnails_);
    view_->setViewMode(QListView::IconMode);
    view_->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    const int textLine = fontMetrics().lineSpacing();
    view_->setGridSize(QSize(ThumbnailSide + 16, ThumbnailSide + 2 * textLine + 8));
    view_->setTextElideMode(Qt::ElideMiddle);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setWrapping(true);
    view_->setWordWrap(false);
    // Lays out a few hundred photos without asking each for its size.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setMinimumSize(ThumbnailSide + 40, ThumbnailSide + 40);
    // A folder opens as the desktop opens items; a photo chosen twice over
    // takes the chosen ones.
    connect(view_, &QListView::activated, this, &PhotoPicker::Opened);
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!thumbnails_->IsFolder(index.row()) && !SelectedPhotos().isEmpty()) {
            accept();
        }
    });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhotoPicker::UpdateStatus);
    connect(thumbnails_, &QAbstractItemModel::modelReset, this, &PhotoPicker::UpdateStatus);
    // What is shown changes with the folder, scrolling and the window's size;
    // the view has laid it out by the time the timer fires.
    reading_ = new QTimer(this);
    reading_->setSingleShot(true);
    reading_->setInterval(0);
    connect(reading_, &QTimer::timeout, this, &PhotoPicker::ReadShown);
    const auto readSoon = [this] { reading_->start(); };
    connect(thumbnails_, &QAbstractItemModel::modelReset, this, readSoon);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, readSoon);
    connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, this, readSoon);
    view_->viewport()->installEventFilter(this);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    all_ = new QPushButton(QStringLiteral("A&lle Fotos des Ordners"), this);
    all_->setToolTip(QStringLiteral("Alle Fotos dieses Ordners wählen (Strg+A)"));
    connect(all_, &QPushButton::clicked, this, &PhotoPicker::SelectAllPhotos);
    auto* buttons = new QDialogButtonBox(this);
    take_ = buttons->addButton(QStringLiteral("&Übernehmen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    take_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &PhotoPicker::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PhotoPicker::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(all_);
    bottom->addWidget(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addWidget(status_);
    layout->addLayout(bottom);

    SetFolder(PhotoFolderToStartIn());
    view_->setFocus();
}

void PhotoPicker::SetFolder(const QString& folder) {
    thumbnails_->SetFolder(folder);
    folder_->setText(QDir::toNativeSeparators(thumbnails_->Folder()));
    up_->setEnabled(!QDir(thumbnails_->Folder()).isRoot());
    view_->scrollToTop();
}

QString PhotoPicker::Folder() const {
    return thumbnails_->Folder();
}

QStringList PhotoPicker::SelectedPhotos() const {
    QModelIndexList chosen = view_->selectionModel()->selectedIndexes();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList photos;
    for (const QModelIndex& index : chosen) {
        if (!thumbnails_->IsFolder(index.row())) {
            photos << thumbnails_->Path(index.row());
        }
    }
    return photos;
}

void PhotoPicker::SelectAllPhotos() {
    QItemSelection all;
    for (int row = 0; row < thumbnails_->rowCount(); ++row) {
        if (!thumbnails_->IsFolder(row)) {
            all.select(thumbnails_->index(row), thumbnails_->index(row));
        }
    }
    view_->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

QString PhotoPicker::StatusText() const {
    return status_->text();
}

void PhotoPicker::accept() {
    if (SelectedPhotos().isEmpty()) {
        return;
    }
    RememberPhotoFolder(Folder());
    QDialog::accept();
}

void PhotoPicker::ReadShown() {
    const QRect shown = view_->viewport()->rect();
    std::vector<int> now;
    std::vector<int> next;
    const QRect below = shown.translated(0, shown.height());
    for (int row = 0; row < thumbnails_->rowCount(); ++row) {
        const QRect at = view_->visualRect(thumbnails_->index(row));
        if (at.intersects(shown)) {
            now.push_back(row);
        } else if (at.intersects(below)) {
            next.push_back(row);
        }
    }
    thumbnails_->Read(now, 1);
    thumbnails_->Read(next, 0);
}

bool PhotoPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        reading_->start();
    }
    if (watched == folder_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString typed = QDir::fromNativeSeparators(folder_->text().trimmed());
            if (QFileInfo(typed).isDir()) {
                SetFolder(typed);
                view_->setFocus();
            } else {
                status_->setText(QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(typed));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PhotoPicker::Opened(const QModelIndex& index) {
    if (thumbnails_->IsFolder(index.row())) {
        SetFolder(thumbnails_->Path(index.row()));
    }
}

void PhotoPicker::ChooseOtherFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ordner mit Fotos wählen"), Folder());
    if (!folder.isEmpty()) {
        SetFolder(folder);
    }
}

void PhotoPicker::UpdateStatus() {
    const int photos = thumbnails_->PhotoCount();
    const auto chosen = static_cast<int>(SelectedPhotos().size());
    take_->setEnabled(chosen > 0);
    all_->setEnabled(photos > 0);
    if (photos == 0) {
        status_->setText(QStringLiteral("In diesem Ordner liegen keine Fotos."));
    } else if (chosen == 0) {
        status_->setText(photos == 1 ? QStringLiteral("1 Foto; anklicken, um es zu wählen.")
                                     : QStringLiteral("%1 Fotos; anklicken, um sie zu wählen "
                                                      "(mit Strg mehrere).")
                                           .arg(photos));
    } else {
        status_->setText(QStringLiteral("%1 von %2 gewählt.").arg(chosen).arg(photos));
    }
}

bool UsesDesktopPortal() {
    const QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME").toLower();
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) ||
           qEnvironmentVariableIsSet("SNAP") || theme == "xdgdesktopportal" || theme == "flatpak" ||
           theme == "snap";
}

} // namespace tandolo
