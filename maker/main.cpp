#include "maker/GameStart.h"
#include "maker/commandline/CommandLine.h"
#include "maker/picture/PhotoConversion.h"
#include "maker/window/MakerWindow.h"
#include "maker/wording/Messages.h"
#include "picturefiles/OwnPicturesFolder.h"
#include "picturefiles/PictureLoader.h"
#include "pictures/ProgramIcon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

// Where Qt finds no display it says so in English and aborts. While the
// window's application starts, its messages give way to a German one and
// the exit status 1 instead.
void StartingWindow(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tandolo-bilder: %s\n", qUtf8Printable(tandolo::NoDisplayText()));
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    tandolo::PreparePhotoDecoding();
    if (argc > 1) {
        // The command line, and becoming the game, need no display, so no
        // GUI application here: it costs little.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tandolo-bilder"));
        const tandolo::MakerCall call = tandolo::ParseCall(QCoreApplication::arguments());
        if (call.play) {
            // Become the game with its own pictures, as the game's menu entry
            // starts it.
            return tandolo::ReplaceWithGame();
        }
        return tandolo::RunCommandLine(call);
    }

    const QtMessageHandler previous = qInstallMessageHandler(StartingWindow);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("tandolo-bilder"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tandolo.tandolo.bilder"));
    QApplication::setWindowIcon(tandolo::ProgramIcon());
    // The window speaks German, so Qt's own dialogs do too where the
    // translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    qint64 game = 0; // the game started last
    tandolo::MakerWindow window(
        tandolo::OwnPicturesFolder(), tandolo::PictureLoader::DefaultShippedFolder(),
        tandolo::ConvertPhoto, [&game] { return tandolo::StartGame(&game); });
    window.SetGameCheck([&game] { return tandolo::GameRuns(game); });
    window.show();
    return QApplication::exec();
}
