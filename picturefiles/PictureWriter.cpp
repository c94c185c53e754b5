/*
 * Writes and removes the picture file of one place in a folder, each returning an empty string on
 * success or a German message. WritePicture first checks the place, the picture size and the
 * folder. It then encodes the picture and runs the game's bitmap check on the encoded bytes before
 * touching the disk. Only then does it create any missing folders with MakeFolder and hand the
 * bytes to ReplaceFile. RemovePicture unlinks the file and treats an already absent file as done.
 */
#include "picturefiles/PictureWriter.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/BmpWriter.h"
#include "picturefiles/FileErrorText.h"
#include "picturefiles/PicturePlaces.h"
#include "platform/ReplacedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <span>
#include <sys/stat.h>

namespace tandolo {

namespace {

// Creates the folder and those above it that are missing. Returns 0 or the
// system's error number, with the folder it could not write into.
int MakeFolder(const QString& folder, QString& failedIn) {
    // Walks upward from the absolute path, collecting each missing level. It stops at the first
    // path that exists or is a symlink, even a dangling one. Prepending keeps the list top-down,
    // so each mkdir finds its parent made: for /a/b/c with only /a present, the list becomes /a/b
    // then /a/b/c.
    QStringList missing;
    for (QString path = QDir(folder).absolutePath();
         !QFileInfo(path).isSymLink() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        // The parent of the root is the root itself, so this ends the walk even if the root is
        // reported missing.
        if (QDir(path).isRoot()) {
            break;
        }
    }
    for (const QString& path : missing) {
        // EEXIST is tolerated, so a folder that appears in between counts as made. On other errors
        // failedIn names the parent, the folder that could not be written into.
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            failedIn = QFileInfo(path).path();
            return error;
        }
    }
    // A path that exists but is no directory, such as a plain file, is reported as ENOTDIR for the
    // folder itself.
    failedIn = folder;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

} // namespace

QString WritePicture(const QImage& picture, const QString& folder, int place) {
    const QString fileName = PictureFileName(place);
    if (fileName.isEmpty()) {
        return QStringLiteral("Es gibt keinen Bildplatz %1.").arg(place);
    }
    if (picture.size() != QSize(PictureSide, PictureSide)) {
        return QStringLiteral(
                   "„%1“ wurde nicht gespeichert: Das Bild ist nicht %2 × %2 Pixel groß.")
            .arg(fileName)
            .arg(PictureSide);
    }
    if (folder.isEmpty()) {
        return QStringLiteral("„%1“ wurde nicht gespeichert: Kein Ordner angegeben.").arg(fileName);
    }
    // The bytes are checked before any folder is created, so a faulty encoding leaves the disk
    // untouched.
    const std::vector<std::uint8_t> bytes = EncodeTrueColourBitmapFile(picture);
    const BitmapCheckResult check = CheckBitmap(std::as_bytes(std::span(bytes)));
    if (!check.Ok()) {
        return QStringLiteral("„%1“ wurde nicht gespeichert: Die Bitmap ist fehlerhaft (%2).")
            .arg(fileName, QString::fromLatin1(check.problem));
    }

    QString failedIn;
    if (const int error = MakeFolder(folder, failedIn); error != 0) {
        return QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen: %2")
            .arg(QDir::toNativeSeparators(folder), FileErrorText(error, failedIn));
    }
    const QString target = QDir(folder).filePath(fileName);
    // The picture goes in under a temporary name and is renamed into place
    // only once complete, so a failure leaves the old picture as it was.
    if (const int error =
            ReplaceFile(QFile::encodeName(target).toStdString(), std::as_bytes(std::span(bytes)));
        error != 0) {
        return QStringLiteral("„%1“ wurde nicht gespeichert: %2")
            .arg(QDir::toNativeSeparators(target), FileErrorText(error, folder));
    }
    return QString();
}

QString RemovePicture(const QString& folder, int place) {
    const QString fileName = PictureFileName(place);
    if (fileName.isEmpty()) {
        return QStringLiteral("Es gibt keinen Bildplatz %1.").arg(place);
    }
    if (folder.isEmpty()) {
        return QStringLiteral("Kein Ordner angegeben.");
    }
    const QString target = QDir(folder).filePath(fileName);
    const QFileInfo info(target);
    // A dangling symlink does not exist by QFileInfo's measure, but isSymLink keeps it in line for
    // removal.
    if (!info.exists() && !info.isSymLink()) {
        return QString();
    }
    // A symlink to a directory is unlinked as a link, while a real directory is refused.
    if (info.isDir() && !info.isSymLink()) {
        return QStringLiteral("„%1“ ist ein Ordner und wird nicht entfernt.")
            .arg(QDir::toNativeSeparators(target));
    }
    if (::unlink(QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        // ENOENT means the file vanished between the look and the unlink, which counts as removed.
        if (error != ENOENT) {
            return QStringLiteral("„%1“ lässt sich nicht entfernen: %2")
                .arg(QDir::toNativeSeparators(target), FileErrorText(error, folder));
        }
    }
    return QString();
}

} // namespace tandolo
