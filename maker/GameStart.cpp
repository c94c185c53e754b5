#include "maker/GameStart.h"

#include "picturefiles/OwnPicturesFolder.h"
#include "picturefiles/PictureLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tandolo {

QString GameStartFolder() {
    const QString own = OwnPicturesFolder();
    if (QFileInfo(own).isDir()) {
        return own;
    }
    return PictureLoader::DefaultShippedFolder();
}

QString GameProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tandolo");
}

int ReplaceWithGame() {
    const QByteArray folder = QFile::encodeName(GameStartFolder());
    const QByteArray program = QFile::encodeName(GameProgram());
    if (::chdir(folder.constData()) != 0) {
        std::fprintf(stderr, "tandolo-bilder: Der Ordner %s lässt sich nicht öffnen: %s\n",
                     folder.constData(), std::strerror(errno));
        return 1;
    }
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    ::execv(program.constData(), arguments);
    std::fprintf(stderr, "tandolo-bilder: Das Spiel %s lässt sich nicht starten: %s\n",
                 program.constData(), std::strerror(errno));
    return 127;
}

QString StartGame() {
    const QString folder = GameStartFolder();
    const QString program = GameProgram();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("Der Ordner %1 fehlt.").arg(folder);
    }
    if (!QProcess::startDetached(program, {}, folder)) {
        return QStringLiteral("Das Spiel %1 lässt sich nicht starten.").arg(program);
    }
    return {};
}

} // namespace tandolo
