#pragma once

#include <QImage>
#include <QString>

namespace tandolo::pictures {

// All pictures of the folder at four times their size, each with its file
// name underneath, and the icon renderings in a last row: for people to
// review the drawings, not for the game.
QImage drawContactSheet(const QString& picturesDir, const QString& iconsDir);

} // namespace tandolo::pictures
