#include "maker/GameStart.h"

#include "picturefiles/OwnPicturesFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tandolo {

QString GameProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tandolo");
}

int ReplaceWithGame() {
    const QByteArray program = QFile::encodeName(GameProgram());
    char* const arguments[] = {const_cast<char*>(program.constData()),
                               const_cast<char*>(OwnPicturesOption), nullptr};
    ::execv(program.constData(), arguments);
    std::fprintf(stderr, "tandolo-bilder: Das Spiel %s lässt sich nicht starten: %s\n",
                 program.constData(), std::strerror(errno));
    return 127;
}

QString StartGame() {
    const QString program = GameProgram();
    if (!QProcess::startDetached(program, {QString::fromLatin1(OwnPicturesOption)})) {
        return QStringLiteral("Das Spiel %1 lässt sich nicht starten.").arg(program);
    }
    return {};
}

} // namespace tandolo
