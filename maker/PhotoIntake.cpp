#include "maker/PhotoIntake.h"

#include "maker/Messages.h"
#include "maker/PhotoFolder.h"

#include <QDir>
#include <QFileInfo>

namespace tandolo {

QStringList PhotosOfChoice(const QStringList& chosen, QStringList& problems) {
    QStringList photos;
    for (const QString& path : chosen) {
        if (QFileInfo(path).isDir()) {
            const QStringList inFolder = PhotosInFolder(path);
            if (inFolder.isEmpty()) {
                problems << QStringLiteral("Im Ordner „%1“ liegen keine Fotos.")
                                .arg(QDir::toNativeSeparators(path));
            }
            photos += inFolder;
        } else {
            photos << path;
        }
    }
    return photos;
}

PhotoIntake::PhotoIntake(QStringList photos, std::vector<int> places)
    : photos_(std::move(photos)), open_(std::move(places)) {}

PhotoIntake::Outcome PhotoIntake::Take(const ConvertedPhoto& converted, FairBoard& board) {
    Outcome outcome;
    if (Done()) {
        return outcome;
    }
    const QString& photo = photos_.at(next_++);
    outcome.problem = converted.problem;
    if (outcome.problem.isEmpty() && converted.picture.isNull()) {
        outcome.problem = QStringLiteral("„%1“ gab kein Bild.").arg(QFileInfo(photo).fileName());
    }
    const int place = open_.front();
    if (outcome.problem.isEmpty()) {
        const std::vector<int> waiting(open_.begin() + 1, open_.end());
        if (const int like = board.LookingLike(converted.picture, place, waiting);
            like != NoLookAlike) {
            outcome.problem = LooksLikeText(photo, like);
        }
    }
    if (!outcome.problem.isEmpty()) {
        return outcome;
    }
    board.Set(place, converted.picture, true);
    open_.erase(open_.begin());
    outcome.place = place;
    outcome.note = converted.note;
    return outcome;
}

QString LeftOverText(qsizetype count) {
    return QStringLiteral("%1 %2 übrig: alle Plätze sind belegt.")
        .arg(PhotoCount(static_cast<int>(count)),
             count == 1 ? QStringLiteral("blieb") : QStringLiteral("blieben"));
}

} // namespace tandolo
