#include "picturefiles/OwnPicturesFolder.h"

#include <QStandardPaths>

namespace tandolo {

QString OwnPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) {
        return QString();
    }
    return pictures + QStringLiteral("/Tandolo");
}

} // namespace tandolo
