#pragma once

#include <QImage>
#include <QString>

namespace tandolo {

// All pictures of the folder at four times their size, each with its file
// name underneath, and the icon renderings in a last row: for people to
// review the drawings, not for the game.
QImage DrawContactSheet(const QString& PicturesDir, const QString& IconsDir);

} // namespace tandolo
