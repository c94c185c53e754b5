// tandolo-crop-open: how long the picture maker's crop editor takes to open,
// from asking to crop a place to the editor having painted its photo.
// Each photo is converted into a place of the maker's window first, then
// its editor is opened and cancelled as often as asked. Offscreen; prints
// one line a photo: the photo, then the seconds of each opening.
//   tandolo-crop-open OPENINGS PHOTO...
#include "maker/crop/CropView.h"
#include "maker/photos/PhotoReader.h"
#include "maker/window/MakerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

using namespace tandolo;

// Runs the event loop until `done` holds, looked at after every event the
// application delivers: no polling delay is added to what is timed.
bool RunUntil(const std::function<bool()>& done, int timeoutMilliseconds) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    class Watch final : public QObject {
    public:
        Watch(QEventLoop& loop, const std::function<bool()>& done) : loop_(loop), done_(done) {}
        bool eventFilter(QObject*, QEvent*) override {
            if (done_()) {
                loop_.quit();
            }
            return false;
        }

    private:
        QEventLoop& loop_;
        const std::function<bool()>& done_;
    } watch(loop, done);
    qApp->installEventFilter(&watch);
    QTimer::singleShot(timeoutMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&watch);
    return done();
}

// Notes the first paint of a crop view.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<CropView*>(object) != nullptr) {
            painted = true;
        }
        return false;
    }
    bool painted = false;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PreparePhotoDecoding();
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool counted = false;
    const int openings = arguments.size() > 2 ? arguments.at(1).toInt(&counted) : 0;
    if (!counted || openings < 1) {
        std::fprintf(stderr, "usage: tandolo-crop-open OPENINGS PHOTO...\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 1;
    }
    MakerWindow window(folder.filePath(QStringLiteral("own")),
                       folder.filePath(QStringLiteral("shipped")));
    window.show();
    PaintWatch paints;
    application.installEventFilter(&paints);
    constexpr int Timeout = 120'000;
    for (int index = 2; index < arguments.size(); ++index) {
        const QString& photo = arguments.at(index);
        const int place = index - 2;
        window.AddPhotos({photo}, place);
        if (!RunUntil([&] { return !window.Converting(); }, Timeout) ||
            !window.Edits().Source(place).photo.endsWith(photo.section(u'/', -1))) {
            std::fprintf(stderr, "%s was not converted: %s\n", qPrintable(photo),
                         qPrintable(window.ProblemsText()));
            return 1;
        }
        std::printf("%s", qPrintable(photo));
        for (int opening = 0; opening < openings; ++opening) {
            paints.painted = false;
            QElapsedTimer timer;
            timer.start();
            window.CropPlace(place);
            if (!RunUntil([&] { return window.Editor() != nullptr && paints.painted; }, Timeout)) {
                std::fprintf(stderr, "\nno crop editor for %s: %s\n", qPrintable(photo),
                             qPrintable(window.ProblemsText()));
                return 1;
            }
            std::printf(" %.4f", static_cast<double>(timer.nsecsElapsed()) / 1e9);
            window.Editor()->reject();
            RunUntil([&] { return window.Editor() == nullptr; }, Timeout);
            QApplication::processEvents(); // the editor's deletion
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
