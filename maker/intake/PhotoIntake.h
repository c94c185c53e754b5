#pragma once

#include "maker/intake/PhotoBatch.h"
#include "maker/looks/FairBoard.h"
#include "maker/places/PlaceEdits.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tandolo {

// Puts every place on the board as the edits will leave it.
void SetBoard(FairBoard& board, const PlaceEdits& edits);

// What became of one photo of an intake.
enum class IntakeState {
    Waiting,  // not taken yet
    Taken,    // its picture is on its place
    Refused,  // not converted, a look-alike, or not kept
    Dropped,  // the intake was cancelled before it
    LeftOver, // not needed: every place was filled before it
};

// What a photo refused does to its place.
enum class IntakeRule {
    FillEveryPlace,   // the place goes to the next photo
    OnePlacePerPhoto, // the place keeps what it held
};

struct IntakeResult {
    // Where it went, or the place it was refused for.
    int place = NoStartPlace;
    IntakeState state = IntakeState::Waiting;
    // Why it was refused, or what the parent should know about its picture.
    QString problem = {};
    QString note = {};
};

// Takes photos onto places in the order given: each is converted, then taken
// onto the next place still open unless it gave no picture or its picture
// looks like another place's; the places still open do not count, as their
// pictures are about to be replaced. A photo refused leaves its place to the
// next photo (FillEveryPlace) or leaves it as it was (OnePlacePerPhoto); once
// every place is filled, the photos after are left over. Whatever order conversions finish in,
// photos are taken in order, so which of two look-alikes is refused does not depend on timing. A
// taken picture goes into the edits as a new picture of its photo. Both the window and the command
// line drive it; it shows nothing itself.
class PhotoIntake final : public QObject {
    Q_OBJECT

public:
    // What else a taken picture needs before it goes into the edits, such
    // as being written: "" or a German message saying why it could not.
    using Keeper = std::function<QString(int place, const QImage& picture)>;

    PhotoIntake(PlaceEdits& edits, FairBoard& board, PhotoConverter convert,
                QObject* parent = nullptr);
    // Waits for the photos being converted; the ones not started are dropped.
    ~PhotoIntake() override;

    void SetKeeper(Keeper keep) { keep_ = std::move(keep); }
    void SetRule(IntakeRule rule) { rule_ = rule; }

    // Converts the photos off this thread and takes each onto its place as
    // soon as the ones before it are taken; returns at once. `problems`, found
    // before converting, lead the list of problems.
    void Start(const QStringList& photos, const std::vector<int>& places,
               QStringList problems = {});
    // Converts photos in the batch's threads, as many as places are open,
    // before taking any of them, so a photo is read as it was even where an
    // earlier one is kept over it; then the next as many, while places are
    // open. Returns when done. Where the photos lie apart from what the
    // keeper writes (SetPhotosApart), each photo is taken as soon as it and
    // those before it are converted, while the later ones are still read.
    void Run(const QStringList& photos, const std::vector<int>& places);
    // Whether keeping a picture can change none of the photos given to Run.
    void SetPhotosApart(bool apart) { apart_ = apart; }
    // From Start until Finished has been emitted.
    bool Running() const { return batch_.Running(); }
    // Drops the photos not started yet and waits for the others; their
    // results and Finished may still come.
    void Cancel() { batch_.Cancel(); }

    // Takes a new crop of a place's photo onto the place as one step of the
    // edits, by the rule a new photo is taken by: not where it would look
    // like another place. "" once taken, else why not, in German.
    QString TakeCrop(int place, const QImage& picture, const PhotoCrop& crop);

    // The place waits for a photo.
    bool Waiting(int place) const;
    // The places not filled (yet), in the order they are filled.
    const std::vector<int>& OpenPlaces() const { return open_; }
    // Photos not needed because every place was filled.
    int LeftOver() const;
    const QStringList& Photos() const { return photos_; }
    const std::vector<IntakeResult>& Results() const { return results_; }
    // The problems given to Start, then each photo's problem or note, in the
    // order the photos were taken.
    const QStringList& Problems() const { return problems_; }
    int TakenCount() const { return taken_; }
    int NoteCount() const { return notes_; }

signals:
    // The photo at that index was taken or refused (Results()).
    void PhotoTaken(int index);
    // Problems() has a line more; it comes before PhotoTaken.
    void ProblemsChanged();
    // How many places are done with, of how many.
    void Progress(int done, int total);
    // Every photo taken, refused or dropped.
    void Finished();

private:
    void Begin(const QStringList& photos, const std::vector<int>& places, QStringList problems);
    void Converted(int index, const ConvertedPhoto& result);
    void TakeWaiting();
    void ShowProgress();
    void Take(std::size_t index, const ConvertedPhoto& result);
    // Why the photo's picture may not go onto the place, the places waiting
    // not counted; "" where it may.
    QString LookAlikeProblem(const QString& photo, const QImage& picture, int place,
                             const std::vector<int>& waiting);
    void End();

    PlaceEdits& edits_;
    FairBoard& board_;
    PhotoBatch batch_;
    Keeper keep_;
    IntakeRule rule_ = IntakeRule::FillEveryPlace;
    bool apart_ = false;
    QStringList photos_;
    std::vector<int> open_;
    std::size_t places_ = 0; // open at the start
    bool taking_ = false;
    std::vector<IntakeResult> results_;
    std::vector<std::optional<ConvertedPhoto>> converted_;
    QStringList problems_;
    std::size_t next_ = 0; // the next photo to take
    int taken_ = 0;
    int notes_ = 0;
};

} // namespace tandolo
