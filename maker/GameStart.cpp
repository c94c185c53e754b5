#include "maker/GameStart.h"

#include "maker/wording/Messages.h"
#include "picturefiles/OwnPicturesFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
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

QString StartGame(qint64* pid) {
    const QString program = GameProgram();
    if (!QProcess::startDetached(program, {QString::fromLatin1(OwnPicturesOption)}, QString(),
                                 pid)) {
        return GameNotStartedText(program);
    }
    return {};
}

bool GameRuns(qint64 pid) {
    // Started detached, the game is not the maker's child: it is asked after
    // by its number, and only while that number is still the game's.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) {
        return false;
    }
    const QFileInfo running(QStringLiteral("/proc/%1/exe").arg(pid));
    return !running.exists() ||
           running.canonicalFilePath() == QFileInfo(GameProgram()).canonicalFilePath();
}

} // namespace tandolo
