#pragma once

#include <QString>

namespace tandolo {

// The folder "Tandolo" inside the user's pictures folder (XDG_PICTURES_DIR),
// where the picture maker saves and the menu entry starts the game. Empty
// when the system names no pictures folder.
QString OwnPicturesFolder();

} // namespace tandolo
