#pragma once

#include <QString>
#include <QtGlobal>

namespace tandolo {

// The game program installed beside this one.
QString GameProgram();

// Becomes the game, started with its own pictures as the game's menu entry
// does it. Returns only when that fails, with the exit status for main()
// after a message on standard error. Needs a QCoreApplication for the folder.
int ReplaceWithGame();

// Starts the game with its own pictures as a process of its own; returns ""
// or a German message saying why it could not be started. The game's process
// number goes to pid where given.
QString StartGame(qint64* pid = nullptr);

// The game started with that process number still runs.
bool GameRuns(qint64 pid);

} // namespace tandolo
