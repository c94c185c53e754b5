#include "maker/places/FolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tandolo {

namespace {

// One lock file per folder, named after its absolute path.
QString LockPath(const QString& folder) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        runtime = QDir::tempPath();
    }
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QDir(runtime).filePath(QStringLiteral("tandolo-bilder-%1.lock").arg(QLatin1String(key)));
}

} // namespace

FolderLock::FolderLock(const QString& folder)
    : folder_(folder), lock_(std::make_unique<QLockFile>(LockPath(folder))) {
    // Only a maker that still runs holds the folder, however long ago it
    // started.
    lock_->setStaleLockTime(0);
    // Where no lock file can be made at all, nothing is known of other
    // makers, and this one is not kept from its work.
    held_ = lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError;
}

FolderLock::~FolderLock() = default;

QString FolderLock::Problem() const {
    if (held_) {
        return QString();
    }
    return QStringLiteral("Die Bilder in %1 werden schon in einem anderen Fenster von "
                          "Tandolo-Bilder bearbeitet. Hier lässt sich nichts ändern; bitte dort "
                          "weitermachen.")
        .arg(QDir::toNativeSeparators(folder_));
}

} // namespace tandolo
