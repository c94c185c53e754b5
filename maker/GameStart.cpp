#include "maker/GameStart.h"

#include "maker/wording/Messages.h"
#include "picturefiles/OwnPicturesFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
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
    std::fprintf(stderr, "tandolo-bilder: %s\n", qUtf8Printable(GameNotStartedText(GameProgram())));
    return 127;
}

QString StartGame() {
    const QString program = GameProgram();
    if (!QProcess::startDetached(program, {QString::fromLatin1(OwnPicturesOption)})) {
        return GameNotStartedText(program);
    }
    return {};
}

} // namespace tandolo
