#pragma once

#include "maker/CropEditor.h"
#include "maker/FairBoard.h"
#include "maker/FolderLock.h"
#include "maker/PhotoBatch.h"
#include "maker/PhotoIntake.h"
#include "maker/PlaceEdits.h"
#include "maker/PlaceTile.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace tandolo {

// The picture maker's window: the 27 places as the game would show them,
// photos chosen or dropped into them, converted in the background, each new
// one cut anew where the parent wants, every change undoable until it is
// saved into the own-pictures folder, and the game started with them. One
// window at a time changes a folder; a second one only shows it.
class MakerWindow final : public QWidget {
    Q_OBJECT

public:
    MakerWindow(const QString& ownFolder, const QString& shippedFolder,
                PhotoConverter convert = ConvertPhoto, QWidget* parent = nullptr);
    ~MakerWindow() override;

    PlaceTile* Tile(int place) const { return tiles_.at(static_cast<std::size_t>(place)); }
    QPushButton* ChooseButton() const { return choose_; }
    QPushButton* CropButton() const { return crop_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* UndoButton() const { return undo_; }
    QPushButton* RedoButton() const { return redo_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PlayButton() const { return play_; }
    QProgressBar* Progress() const { return progress_; }
    QScrollArea* PlacesArea() const { return placesArea_; }
    // Everything but the window's frame, scrolled where the window is smaller.
    QScrollArea* ContentArea() const { return contentArea_; }
    // The open crop editor, or null.
    CropEditor* Editor() const { return editor_; }
    QString StatusText() const;
    QString ProblemsText() const;
    const PlaceEdits& Edits() const { return edits_; }
    bool Converting() const { return batch_.Running(); }
    // Another window holds the folder: this one changes nothing.
    bool ReadOnly() const { return !lock_.Held(); }
    // Why the place's photo cannot be cut anew; empty where it can.
    QString NotCroppableText(int place) const;

    // Asks for photos with the photo picker (or the desktop's dialog where
    // it goes through a portal), then adds them; returns at once.
    void ChoosePhotos();
    // Converts the photos into the places they fill, from the chosen place
    // or the first free one; returns at once. A folder gives its photos.
    // Photos go on past those refused until every place is filled.
    void AddPhotos(const QStringList& photos);
    // The same from the given place on (NoStartPlace: the free places), with
    // problems found before converting listed first.
    void AddPhotos(const QStringList& photos, int startPlace, QStringList problems = {});
    // Opens the crop editor for a place whose photo is known and still
    // there; returns at once.
    void CropPlace(int place);
    // A new photo goes, so the place shows what it held before; an own
    // picture makes way for the shipped one.
    void RemoveChosenPlace();
    void RemovePlace(int place);
    // Takes the last change back.
    void Undo();
    // Makes the last change taken back again.
    void Redo();
    // Writes the changes; false when a place could not be saved.
    bool Save();
    // Saves, then starts the game in the own-pictures folder, unless the
    // game it started last still runs.
    void Play();

signals:
    void ConversionFinished();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void ShowPlace(int place);
    void ChoosePlace(int place, bool chosen);
    int ChosenPlace() const;
    // The place whose tile is at that point of the window, or NoStartPlace.
    int PlaceAt(QPoint at) const;
    // The place shows a picture that removing would take away.
    bool Removable(int place) const;
    // The place holds a photo that can be cut anew.
    bool Croppable(int place) const { return NotCroppableText(place).isEmpty(); }
    // Shows what the last undo or redo changed.
    void ShowTakenBack(const std::vector<int>& places, const QString& what);
    bool TakesDrop(const QMimeData* dropped) const;
    void MarkDropTarget(int place);
    void CropFinished(int place, bool accepted);
    void PhotoConverted(int index, const ConvertedPhoto& result);
    // Puts the next converted photo on the next open place unless it looks
    // like another.
    void TakePhoto(const ConvertedPhoto& result);
    // Marks the places that look alike and names them below the places.
    void CheckFairness();
    void BatchFinished();
    // The close question: what would be lost.
    QString UnsavedText() const;
    void SetStatus(const QString& text);
    void SetProblems(const QStringList& problems);
    void UpdateButtons();

    FolderLock lock_;
    PlaceEdits edits_;
    FairBoard board_;
    PhotoBatch batch_;
    std::vector<PlaceTile*> tiles_;
    QScrollArea* placesArea_ = nullptr;
    QScrollArea* contentArea_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* crop_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* play_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* problems_ = nullptr;
    QPointer<CropEditor> editor_;
    bool fitted_ = false;

    // The batch being converted: its photos taken in the order chosen,
    // whatever order they finish in, so which of two look-alikes is refused
    // does not depend on timing.
    std::optional<PhotoIntake> intake_;
    QStringList batchProblems_;
    std::vector<std::optional<ConvertedPhoto>> batchResults_;
    int batchConverted_ = 0;
    int batchNotes_ = 0; // of the lines in batchProblems_, notes on pictures made
    qint64 game_ = 0;    // the game started last, while it may run
    QStringList shownProblems_;
    QStringList lookAlikes_;
};

} // namespace tandolo
