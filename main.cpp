#include "bell/DesktopBell.h"
#include "picturefiles/OwnPicturesFolder.h"
#include "picturefiles/PictureLoader.h"
#include "pictures/ProgramIcon.h"
#include "window/Form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Full screen from the start, as F11 does later.
constexpr char FullScreenOption[] = "--vollbild";

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandolo"));
    QApplication::setApplicationVersion(QStringLiteral(TANDOLO_VERSION));
    // The id shared by the desktop entry, the AppStream file and the icon, so
    // the desktop can match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tandolo.tandolo"));

    tandolo::PrepareBitmapDecoding();

    const QString shipped = tandolo::PictureLoader::DefaultShippedFolder();
    const QStringList arguments = QApplication::arguments();
    // The menu entry's start: the parents' own pictures when there are any.
    // Chosen here rather than by a launcher, so the menu start costs no more
    // than any other.
    if (arguments.contains(QLatin1String(tandolo::OwnPicturesOption))) {
        const QString folder = tandolo::GameStartFolder(shipped);
        if (!QDir::setCurrent(folder)) {
            std::fprintf(stderr, "tandolo: Der Ordner %s lässt sich nicht öffnen.\n",
                         QFile::encodeName(folder).constData());
        }
    }

    QApplication::setWindowIcon(tandolo::ProgramIcon());

    const std::unique_ptr<tandolo::EventSound> bell = tandolo::MakeDesktopBell();
    tandolo::Form1 window(shipped, *bell);
    window.ShowOnScreen(arguments.contains(QLatin1String(FullScreenOption)));
    return QApplication::exec();
}
