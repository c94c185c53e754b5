#pragma once

#include "maker/PhotoBatch.h"
#include "maker/PlaceEdits.h"
#include "maker/PlaceTile.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tandolo {

// The picture maker's window: the 27 places as the game would show them,
// photos chosen into them, converted in the background, saved into the
// own-pictures folder, and the game started with them.
class MakerWindow final : public QWidget {
    Q_OBJECT

public:
    MakerWindow(const QString& ownFolder, const QString& shippedFolder,
                PhotoConverter convert = ConvertPhoto, QWidget* parent = nullptr);
    ~MakerWindow() override;

    PlaceTile* Tile(int place) const { return tiles_.at(static_cast<std::size_t>(place)); }
    QPushButton* ChooseButton() const { return choose_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PlayButton() const { return play_; }
    QProgressBar* Progress() const { return progress_; }
    QString StatusText() const;
    QString ProblemsText() const;
    const PlaceEdits& Edits() const { return edits_; }
    bool Converting() const { return batch_.Running(); }

    // Asks for photos with a file dialog, then adds them.
    void ChoosePhotos();
    // Converts the photos into the places they fill; returns at once.
    void AddPhotos(const QStringList& photos);
    // Puts the shipped picture back at the chosen place.
    void RemoveChosenPlace();
    void RemovePlace(int place);
    // Writes the changes; false when a place could not be saved.
    bool Save();
    // Saves, then starts the game in the own-pictures folder.
    void Play();

signals:
    void ConversionFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ShowPlace(int place);
    void ChoosePlace(int place, bool chosen);
    int ChosenPlace() const;
    // The place shows a picture that removing would take away.
    bool Removable(int place) const;
    void PhotoConverted(int index, const ConvertedPhoto& result);
    void BatchFinished();
    void SetStatus(const QString& text);
    void SetProblems(const QStringList& problems);
    void UpdateButtons();

    PlaceEdits edits_;
    PhotoBatch batch_;
    std::vector<PlaceTile*> tiles_;
    QPushButton* choose_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* play_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* problems_ = nullptr;

    // The batch being converted: each photo and the place it goes to.
    QStringList batchPhotos_;
    std::vector<int> batchPlaces_;
    QStringList batchProblems_;
    int batchDone_ = 0;
    int batchConverted_ = 0;
    int batchNotes_ = 0; // of the lines in batchProblems_, notes on pictures made
    QString lastFolder_;
};

} // namespace tandolo
