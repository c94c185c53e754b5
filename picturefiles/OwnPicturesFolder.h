#pragma once

#include <QString>

namespace tandolo {

// The folder "Tandolo" inside the user's pictures folder (XDG_PICTURES_DIR),
// where the picture maker saves and the menu entry starts the game. Empty
// when the system names no pictures folder.
QString OwnPicturesFolder();

// The folder the game starts in from its menu entry: the own-pictures folder
// once it exists, else the given picture folder installed with the program.
// The game reads its pictures from its current folder and falls back to the
// installed set per picture, so both give a full board.
QString GameStartFolder(const QString& shippedFolder);

// The game's option that starts it in GameStartFolder().
inline constexpr char OwnPicturesOption[] = "--eigene-bilder";

} // namespace tandolo
