#include "maker/intake/PhotoIntake.h"

#include "maker/wording/Messages.h"

#include <QFileInfo>
#include <algorithm>

namespace tandolo {

void SetBoard(FairBoard& board, const PlaceEdits& edits) {
    const OccupiedPlaces parents = edits.Occupied();
    for (int place = 0; place < PlaceCount; ++place) {
        board.Set(place, edits.Shown(place), parents[static_cast<std::size_t>(place)]);
    }
}

PhotoIntake::PhotoIntake(PlaceEdits& edits, FairBoard& board, PhotoConverter convert,
                         QObject* parent)
    : QObject(parent), edits_(edits), board_(board), batch_(std::move(convert)) {
    connect(&batch_, &PhotoBatch::PhotoConverted, this, &PhotoIntake::Converted);
    connect(&batch_, &PhotoBatch::Finished, this, &PhotoIntake::End);
}

PhotoIntake::~PhotoIntake() {
    batch_.Cancel();
}

void PhotoIntake::Begin(const QStringList& photos, const std::vector<int>& places,
                        QStringList problems) {
    // One place a photo: the photos without one are not tried.
    const auto count = rule_ == IntakeRule::OnePlacePerPhoto
                           ? std::min(static_cast<std::size_t>(photos.size()), places.size())
                           : static_cast<std::size_t>(photos.size());
    photos_ = photos.mid(0, static_cast<qsizetype>(count));
    results_.assign(count, IntakeResult{});
    open_ = places;
    if (rule_ == IntakeRule::OnePlacePerPhoto && open_.size() > count) {
        open_.resize(count);
    }
    places_ = open_.size();
    converted_.assign(count, std::nullopt);
    problems_ = std::move(problems);
    next_ = 0;
    taken_ = 0;
    notes_ = 0;
    taking_ = true;
}

void PhotoIntake::Start(const QStringList& photos, const std::vector<int>& places,
                        QStringList problems) {
    Begin(photos, places, std::move(problems));
    batch_.Start(photos_);
}

void PhotoIntake::Run(const QStringList& photos, const std::vector<int>& places) {
    Begin(photos, places, {});
    while (!open_.empty() && next_ < converted_.size()) {
        // Each photo of the round has a place while it is taken, so every
        // conversion started is used.
        const std::size_t first = next_;
        const std::size_t end = std::min(converted_.size(), next_ + open_.size());
        const QFuture<ConvertedPhoto> converting = batch_.Convert(
            photos_.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(end - first)));
        for (std::size_t i = first; i < end; ++i) {
            converted_[i] = converting.resultAt(static_cast<int>(i - first));
            if (apart_) {
                TakeWaiting();
            }
        }
        TakeWaiting();
    }
    End();
}

bool PhotoIntake::Waiting(int place) const {
    return taking_ && std::find(open_.begin(), open_.end(), place) != open_.end();
}

int PhotoIntake::LeftOver() const {
    return static_cast<int>(
        std::count_if(results_.begin(), results_.end(), [](const IntakeResult& result) {
            return result.state == IntakeState::LeftOver;
        }));
}

void PhotoIntake::Converted(int index, const ConvertedPhoto& result) {
    const auto at = static_cast<std::size_t>(index);
    if (index < 0 || at >= converted_.size() || converted_[at]) {
        return;
    }
    converted_[at] = result;
    TakeWaiting();
    if (open_.empty() && next_ < converted_.size()) {
        // Every place is filled: the photos after are not needed.
        batch_.Cancel();
    }
}

void PhotoIntake::TakeWaiting() {
    while (!open_.empty() && next_ < converted_.size() && converted_[next_]) {
        Take(next_, *converted_[next_]);
        converted_[next_].reset();
        ++next_;
        ShowProgress();
    }
}

void PhotoIntake::ShowProgress() {
    emit Progress(static_cast<int>(places_ - open_.size()), static_cast<int>(places_));
}

QString PhotoIntake::LookAlikeProblem(const QString& photo, const QImage& picture, int place,
                                      const std::vector<int>& waiting) {
    SetBoard(board_, edits_);
    const int like = board_.LookingLike(picture, place, waiting);
    return like == NoLookAlike ? QString() : LooksLikeText(photo, like);
}

QString PhotoIntake::TakeCrop(int place, const QImage& picture, const PhotoCrop& crop) {
    PhotoSource source = edits_.Source(place);
    if (QString problem = LookAlikeProblem(source.photo, picture, place, {}); !problem.isEmpty()) {
        return problem;
    }
    source.crop = crop;
    edits_.BeginStep();
    edits_.SetPicture(place, picture, std::move(source));
    return {};
}

void PhotoIntake::Take(std::size_t index, const ConvertedPhoto& result) {
    IntakeResult& taking = results_[index];
    taking.place = open_.front();
    const QString& photo = photos_.at(static_cast<qsizetype>(index));
    QString problem = result.problem;
    if (problem.isEmpty() && result.picture.isNull()) {
        problem = NoPictureText(photo);
    }
    if (problem.isEmpty()) {
        // The places still open are about to change.
        problem = LookAlikeProblem(photo, result.picture, taking.place,
                                   std::vector<int>(open_.begin() + 1, open_.end()));
    }
    if (problem.isEmpty() && keep_) {
        problem = keep_(taking.place, result.picture);
    }
    if (problem.isEmpty() || rule_ == IntakeRule::OnePlacePerPhoto) {
        open_.erase(open_.begin());
    }
    if (problem.isEmpty()) {
        // By its whole path, so that it is found again to be cut anew later.
        edits_.SetPicture(taking.place, result.picture,
                          {QFileInfo(photo).absoluteFilePath(), PhotoCrop{}});
        taking.state = IntakeState::Taken;
        taking.note = result.note;
        ++taken_;
        if (!result.note.isEmpty()) {
            problems_ << result.note;
            ++notes_;
            emit ProblemsChanged();
        }
    } else {
        taking.state = IntakeState::Refused;
        taking.problem = problem;
        problems_ << problem;
        emit ProblemsChanged();
    }
    emit PhotoTaken(static_cast<int>(index));
}

void PhotoIntake::End() {
    for (IntakeResult& result : results_) {
        if (result.state == IntakeState::Waiting) {
            result.state = open_.empty() ? IntakeState::LeftOver : IntakeState::Dropped;
        }
    }
    converted_.clear();
    taking_ = false;
    SetBoard(board_, edits_);
    emit Finished();
}

} // namespace tandolo
