/*
 * Re-crops one place's picture. Start reads the source photo on a pool thread under a wait cursor.
 * PhotoRead then opens a CropEditor parented to the window and relays its live picture and its
 * closing as signals. readingPlace_ marks a read in flight and editor_ (a QPointer) the open
 * editor; together they make up Active, which keeps a second Start out until the first has
 * finished. startCrop_ holds the crop the editor began with, and the result counts as changed only
 * against it.
 */
#include "maker/window/CropSession.h"

#include "maker/window/WindowFit.h"
#include "maker/wording/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace tandolo {

CropSession::CropSession(QWidget* window) : QObject(window), window_(window) {
    // PhotoRead runs on this object's thread once the reading future finishes.
    connect(&read_, &QFutureWatcherBase::finished, this, &CropSession::PhotoRead);
}

CropSession::~CropSession() {
    // The wait cursor is pushed in Start and popped only in PhotoRead. If the session is destroyed
    // mid-read, PhotoRead never runs, so the cursor is popped here to keep Qt's override-cursor
    // stack balanced.
    if (Reading()) {
        read_.waitForFinished();
        QApplication::restoreOverrideCursor();
    }
}

QString CropSession::NotCroppableText(const PlaceEdits& edits, int place) {
    // An index outside 0..PlaceCount-1, such as NoPlace or a caller's "nothing chosen" value,
    // means no place is chosen.
    if (place < 0 || place >= PlaceCount) {
        return QStringLiteral("Bitte erst einen Platz anklicken.");
    }
    const QString caption = PlaceCaption(place);
    const PlaceChange change = edits.Change(place);
    // A picture marked removed, or an unchanged place without an own picture, shows the game's
    // image. A new picture or a saved own picture goes on to the photo checks.
    if (change == PlaceChange::Removed ||
        (change == PlaceChange::None && !edits.HasOwnPicture(place))) {
        return QStringLiteral("„%1“ zeigt das Bild des Spiels; zuschneiden lassen sich nur eigene "
                              "Fotos.")
            .arg(caption);
    }
    const QString& photo = edits.Source(place).photo;
    if (photo.isEmpty()) {
        return QStringLiteral("Von welchem Foto das Bild auf „%1“ stammt, ist nicht bekannt; "
                              "so lässt es sich nicht neu zuschneiden.")
            .arg(caption);
    }
    // A missing path, or one naming a folder, fails here.
    if (!QFileInfo(photo).isFile()) {
        return QStringLiteral("Das Foto von „%1“ ist nicht mehr da (%2); so lässt sich das "
                              "Bild nicht neu zuschneiden.")
            .arg(caption, QDir::toNativeSeparators(photo));
    }
    // An empty string means croppable; callers test isEmpty rather than a separate flag.
    return QString();
}

void CropSession::Start(int place, const PhotoSource& source) {
    if (Active()) {
        return;
    }
    // Read off the window's thread: a large or slow photo takes a while, and
    // the window keeps drawing and answering meanwhile.
    readingPlace_ = place;
    // The starting crop is kept now, since the source is not available when the read finishes.
    startCrop_ = source.crop;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the photo path is captured, by value, so the pool thread never touches source after
    // Start returns.
    read_.setFuture(QtConcurrent::run([photo = source.photo] { return ReadWorkingPhoto(photo); }));
}

void CropSession::PhotoRead() {
    const int place = readingPlace_;
    // Cleared first so that Reading() is already false inside the ReadFailed and Opened handlers.
    readingPlace_ = NoPlace;
    QApplication::restoreOverrideCursor();
    UprightPhoto photo = read_.result();
    // A null image marks a failed read, and problem carries the reason.
    if (photo.image.isNull()) {
        emit ReadFailed(place, photo.problem);
        return;
    }
    editor_ = new CropEditor(PlaceCaption(place), std::move(photo.image), startCrop_, window_);
    // The dialog deletes itself once closed, and the QPointer editor_ then turns null on its own.
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor_, &CropEditor::PictureChanged, this,
            [this, place](const QImage& picture) { emit PictureChanged(place, picture); });
    connect(editor_, &QDialog::finished, this, [this, place](int result) {
        // editor_ is cleared before Finished is emitted so that Active() is false in its handlers.
        // The local copy, null if the dialog is already gone, is checked before it is read.
        CropEditor* editor = editor_;
        editor_ = nullptr;
        // The keyboard comes back to the window, for its shortcuts.
        window_->activateWindow();
        const bool changed =
            result == QDialog::Accepted && editor != nullptr && editor->Crop() != startCrop_;
        emit Finished(place, changed, changed ? editor->Picture() : QImage(),
                      changed ? editor->Crop() : PhotoCrop{});
    });
    // Opened is emitted before the editor is sized and shown, with the picture as first cut.
    emit Opened(place, editor_->Picture());
    FitToScreenFramed(*editor_, WantedSize(*editor_));
    // open() shows the dialog window-modal and returns at once; the result arrives through
    // finished.
    editor_->open();
}

} // namespace tandolo
