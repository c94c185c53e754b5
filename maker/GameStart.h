#pragma once

#include <QString>

namespace tandolo {

// The folder the game is started in: the own-pictures folder once it exists,
// else the picture folder installed beside the program. The game reads its
// pictures from its current folder and falls back to the installed set per
// picture, so both give a full board.
QString GameStartFolder();

// The game program installed beside this one.
QString GameProgram();

// Becomes the game, started in GameStartFolder(), as the game's menu entry
// wants. Returns only when that fails, with the exit status for main() after
// a message on standard error. Needs a QCoreApplication for the folders.
int ReplaceWithGame();

// Starts the game in GameStartFolder() as a process of its own; returns ""
// or a German message saying why it could not be started.
QString StartGame();

} // namespace tandolo
