/*
 * Maps a place number to its file name: 0 gives Picture0.bmp, 1 gives Picturea.bmp, 26 gives
 * Picturez.bmp.
 */
#include "picturefiles/PicturePlaces.h"

namespace tandolo {

QString PictureFileName(int place) {
    if (place == 0) {
        return QStringLiteral("Picture0.bmp");
    }
    if (place < FirstMotifPlace || place >= PlaceCount) {
        return QString();
    }
    return QStringLiteral("Picture%1.bmp").arg(QChar(u'a' + (place - FirstMotifPlace)));
}

} // namespace tandolo
