#include "maker/picker/PhotoFolderSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tandolo {

namespace {

const QString PhotoFolderKey = QStringLiteral("Fotos/Ordner");

// The maker's own settings file, whatever the application's names.
QSettings Settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tandolo"),
                     QStringLiteral("tandolo-bilder"));
}

} // namespace

QString PhotoFolderToStartIn() {
    const QString remembered = Settings().value(PhotoFolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void RememberPhotoFolder(const QString& folder) {
    Settings().setValue(PhotoFolderKey, folder);
}

} // namespace tandolo
