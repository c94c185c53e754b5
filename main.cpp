#include "bell/DesktopBell.h"
#include "picturefiles/PictureLoader.h"
#include "pictures/ProgramIcon.h"
#include "window/CloseRequestFilter.h"
#include "window/Form1.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandolo"));
    QApplication::setApplicationVersion(QStringLiteral(TANDOLO_VERSION));
    // The id shared by the desktop entry, the AppStream file and the icon, so
    // the desktop can match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tandolo.tandolo"));
    // Where the classic face is missing, take a plain sans-serif.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});

    QApplication::setWindowIcon(tandolo::ProgramIcon());

    const std::unique_ptr<tandolo::EventSound> bell = tandolo::MakeDesktopBell();
    tandolo::Form1 window(tandolo::PictureLoader::DefaultShippedFolder(), *bell);
    tandolo::CloseRequestFilter closeRequests(window);
    QApplication::instance()->installNativeEventFilter(&closeRequests);
    window.show();
    return QApplication::exec();
}
