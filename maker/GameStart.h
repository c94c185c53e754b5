#pragma once

#include <QString>

namespace tandolo {

// The game program installed beside this one.
QString GameProgram();

// Becomes the game, started with its own pictures as the game's menu entry
// does it. Returns only when that fails, with the exit status for main()
// after a message on standard error. Needs a QCoreApplication for the folder.
int ReplaceWithGame();

// Starts the game with its own pictures as a process of its own; returns ""
// or a German message saying why it could not be started.
QString StartGame();

} // namespace tandolo
