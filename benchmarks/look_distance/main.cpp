// How far apart the look-alike measure puts pairs of photos, each turned into
// a picture as the maker turns it. Reads one pair a line, the two photo paths
// separated by a tab, and writes the distance of each (two decimals), or
// "error: ..." when a photo gives no picture. With --threshold it first writes
// the distance below which pictures count as alike. benchmarks/look_alikes.py
// feeds it real photos and video frames.
#include "maker/looks/LookAlike.h"
#include "maker/picture/PhotoConversion.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextStream>
#include <optional>

namespace {

class Pictures {
public:
    // The look of the photo's picture; nothing, with the maker's message, when
    // it gives none.
    std::optional<tandolo::PictureLook> Look(const QString& path, QString& problem) {
        const auto known = looks_.constFind(path);
        if (known != looks_.constEnd()) {
            return *known;
        }
        const tandolo::ConvertedPhoto photo = tandolo::ConvertPhoto(path);
        if (photo.picture.isNull()) {
            problem = photo.problem;
            return std::nullopt;
        }
        return *looks_.insert(path, tandolo::PictureLook(photo.picture));
    }

private:
    QHash<QString, tandolo::PictureLook> looks_;
};

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    tandolo::PreparePhotoDecoding();
    Pictures pictures;
    QTextStream in(stdin);
    QTextStream out(stdout);
    if (QCoreApplication::arguments().contains(QStringLiteral("--threshold"))) {
        out << tandolo::LookAlikeBelow << '\n';
    }
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList paths = line.split(QLatin1Char('\t'));
        if (paths.size() != 2) {
            out << "error: not two paths separated by a tab\n";
            out.flush();
            continue;
        }
        QString problem;
        const auto first = pictures.Look(paths[0], problem);
        const auto second = first ? pictures.Look(paths[1], problem) : std::nullopt;
        if (!second) {
            out << "error: " << problem << '\n';
        } else {
            out << QString::number(tandolo::LookDistance(*first, *second), 'f', 2) << '\n';
        }
        out.flush();
    }
    return 0;
}
