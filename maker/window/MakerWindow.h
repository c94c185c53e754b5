#pragma once

#include "maker/intake/PhotoIntake.h"
#include "maker/looks/FairBoard.h"
#include "maker/places/FolderLock.h"
#include "maker/places/PlaceEdits.h"
#include "maker/window/CardPrinting.h"
#include "maker/window/CropSession.h"
#include "maker/window/NameControls.h"
#include "maker/window/PlaceTile.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace tandolo {

// Starts the game with the own pictures; "" or a German message saying why
// it could not.
using GameStarter = std::function<QString()>;
// The game started last still runs.
using GameCheck = std::function<bool()>;
// Shows a PDF in the desktop's viewer; false where none opened it.
using PdfOpener = std::function<bool(const QString& pdfPath)>;

// The picture maker's window: the 27 places as the game would show them,
// photos chosen or dropped into them, converted in the background, each new
// one cut anew where the parent wants, every change undoable until it is
// saved into the own-pictures folder, and the game started with them. One
// window at a time changes a folder; a second one only shows it.
class MakerWindow final : public QWidget {
    Q_OBJECT

public:
    // Without a game starter, Play only saves.
    MakerWindow(const QString& ownFolder, const QString& shippedFolder,
                PhotoConverter convert = ConvertPhoto, GameStarter startGame = {},
                QWidget* parent = nullptr);
    ~MakerWindow() override;

    // Play asks it before starting the game again.
    void SetGameCheck(GameCheck gameRuns) { gameRuns_ = std::move(gameRuns); }
    // Asks it whether there is a microphone, off the window's thread, and
    // records with the recorder from then on; by default the sound server's
    // default microphone is asked once the window's event loop turns.
    void SetMicrophone(MicrophoneCheck check, WordRecorder record = {});
    // Print Cards opens the PDF with it; by default the desktop's viewer.
    void SetPdfOpener(PdfOpener open) { openPdf_ = std::move(open); }

    PlaceTile* Tile(int place) const { return tiles_.at(static_cast<std::size_t>(place)); }
    QPushButton* ChooseButton() const { return choose_; }
    QPushButton* CropButton() const { return crop_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* UndoButton() const { return undo_; }
    QPushButton* RedoButton() const { return redo_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* CardsButton() const { return cards_; }
    QProgressBar* Progress() const { return progress_; }
    // The chosen place's name: recorded, taken from a memo, heard, removed.
    NameControls* Names() const { return names_; }
    QScrollArea* PlacesArea() const { return placesArea_; }
    // Everything but the window's frame, scrolled where the window is smaller.
    QScrollArea* ContentArea() const { return contentArea_; }
    // The open crop editor, or null.
    CropEditor* Editor() const { return cropping_->Editor(); }
    // The photo to crop is being read, off the window's thread.
    bool ReadingForCrop() const { return cropping_->Reading(); }
    QString StatusText() const;
    QString ProblemsText() const;
    const PlaceEdits& Edits() const { return edits_; }
    bool Converting() const { return intake_.Running(); }
    // The PDF of cards is being written.
    bool PrintingCards() const;
    // Where Print Cards puts the PDF: beside the own pictures.
    QString CardsPdfPath() const;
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
    // there, once the photo is read; returns at once.
    void CropPlace(int place);
    // A new photo goes, so the place shows what it held before; an own
    // picture makes way for the shipped one.
    void RemoveChosenPlace();
    void RemovePlace(int place);
    // Reads a voice memo off the window's thread and makes it the place's
    // name; returns at once.
    void TakeMemo(const QString& memo, int place);
    // The place will have no name once saved.
    void RemoveName(int place);
    // Takes the last change back.
    void Undo();
    // Makes the last change taken back again.
    void Redo();
    // Writes the changes; false when a place could not be saved.
    bool Save();
    // Saves, then starts the game in the own-pictures folder, unless the
    // game it started last still runs.
    void Play();
    // Saves, then writes the folder's pictures as cards to print into a PDF
    // in the background, and opens it in the desktop's viewer; returns at
    // once.
    void PrintCards();

signals:
    void ConversionFinished();
    void CardsPrinted();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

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
    // Marks the place photos dragged over the window would go to.
    void MarkDropTarget(int place);
    void CropPhotoUnread(int place, const QString& problem);
    void CropFinished(int place, bool changed, const QImage& picture, const PhotoCrop& crop);
    // Cropping or about to: the photo being read or the editor open.
    bool Cropping() const { return cropping_->Active(); }
    void PhotoTaken(int index);
    void ConversionProgress(int done, int total);
    // Marks the places that look alike and names them below the places.
    void CheckFairness();
    void BatchFinished();
    void CardsProgress(int done, int total);
    void CardsWritten(const CardsOutcome& outcome);
    void Named(int place, std::vector<std::int16_t> samples);
    void NamesBusy();
    // Photos and memos dropped onto the window, the memo becoming the name
    // of the place it fell on.
    void Dropped(const QStringList& files, int place, const QStringList& problems);
    void SetStatus(const QString& text);
    void SetProblems(const QStringList& problems);
    void UpdateButtons();

    FolderLock lock_;
    QString shippedFolder_;
    PlaceEdits edits_;
    FairBoard board_;
    PhotoIntake intake_;
    GameStarter startGame_;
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
    QPushButton* cards_ = nullptr;
    CardPrinting* printing_ = nullptr;
    NameControls* names_ = nullptr;
    bool microphoneAsked_ = false;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* problems_ = nullptr;
    CropSession* cropping_ = nullptr;
    QString statusBeforeCrop_;
    bool fitted_ = false;

    GameCheck gameRuns_;
    PdfOpener openPdf_;
    QStringList shownProblems_;
    QStringList lookAlikes_;
};

} // namespace tandolo
