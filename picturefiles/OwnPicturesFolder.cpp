/*
 * Finds the folder for the user's own pictures, a Tandolo subfolder of the system pictures
 * location. GameStartFolder chooses it only when it exists as a folder.
 */
#include "picturefiles/OwnPicturesFolder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace tandolo {

QString OwnPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) {
        return QString();
    }
    return pictures + QStringLiteral("/Tandolo");
}

QString GameStartFolder(const QString& shippedFolder) {
    const QString own = OwnPicturesFolder();
    // Without a pictures location, or before the folder is created, the installed folder is used.
    if (!own.isEmpty() && QFileInfo(own).isDir()) {
        return own;
    }
    return shippedFolder;
}

} // namespace tandolo
