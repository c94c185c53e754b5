#include "maker/intake/PhotoIntake.h"

#include "maker/wording/Messages.h"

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
    const auto count = std::min(static_cast<std::size_t>(photos.size()), places.size());
    photos_ = photos.mid(0, static_cast<qsizetype>(count));
    results_.assign(count, IntakeResult{});
    for (std::size_t i = 0; i < count; ++i) {
        results_[i].place = places[i];
    }
    converted_.assign(count, std::nullopt);
    problems_ = std::move(problems);
    next_ = 0;
    done_ = 0;
    taken_ = 0;
    notes_ = 0;
}

void PhotoIntake::Start(const QStringList& photos, const std::vector<int>& places,
                        QStringList problems) {
    Begin(photos, places, std::move(problems));
    batch_.Start(photos_);
}

void PhotoIntake::Run(const QStringList& photos, const std::vector<int>& places) {
    Begin(photos, places, {});
    const PhotoConverter& convert = batch_.Converter();
    for (qsizetype i = 0; i < photos_.size(); ++i) {
        converted_[static_cast<std::size_t>(i)] = convert(photos_.at(i));
        emit Progress(static_cast<int>(i) + 1, static_cast<int>(photos_.size()));
    }
    done_ = static_cast<int>(photos_.size());
    TakeWaiting();
    End();
}

bool PhotoIntake::Waiting(int place) const {
    return std::any_of(results_.begin(), results_.end(), [place](const IntakeResult& result) {
        return result.place == place && result.state == IntakeState::Waiting;
    });
}

void PhotoIntake::Converted(int index, const ConvertedPhoto& result) {
    const auto at = static_cast<std::size_t>(index);
    if (index < 0 || at >= converted_.size() || converted_[at]) {
        return;
    }
    converted_[at] = result;
    TakeWaiting();
    ++done_;
    emit Progress(done_, static_cast<int>(photos_.size()));
}

void PhotoIntake::TakeWaiting() {
    while (next_ < converted_.size() && converted_[next_]) {
        Take(next_, *converted_[next_]);
        ++next_;
    }
}

void PhotoIntake::Take(std::size_t index, const ConvertedPhoto& result) {
    IntakeResult& taking = results_[index];
    const QString& photo = photos_.at(static_cast<qsizetype>(index));
    QString problem = result.problem;
    if (problem.isEmpty() && result.picture.isNull()) {
        problem = NoPictureText(photo);
    }
    if (problem.isEmpty()) {
        // The places of the photos still to come are about to change.
        std::vector<int> waiting;
        for (std::size_t later = index + 1; later < results_.size(); ++later) {
            waiting.push_back(results_[later].place);
        }
        SetBoard(board_, edits_);
        if (const int like = board_.LookingLike(result.picture, taking.place, waiting);
            like != NoLookAlike) {
            problem = LooksLikeText(photo, like);
        }
    }
    if (problem.isEmpty() && keep_) {
        problem = keep_(taking.place, result.picture);
    }
    if (problem.isEmpty()) {
        edits_.SetPicture(taking.place, result.picture, {photo, PhotoCrop{}});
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
            result.state = IntakeState::Dropped;
        }
    }
    converted_.clear();
    SetBoard(board_, edits_);
    emit Finished();
}

} // namespace tandolo
