#include "picturefiles/PictureWriter.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/BmpWriter.h"
#include "picturefiles/FileErrorText.h"
#include "picturefiles/PicturePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {

namespace {

// Creates the folder and those above it that are missing. Returns 0 or the
// system's error number, with the folder it could not write into.
int MakeFolder(const QString& folder, QString& failedIn) {
    QStringList missing;
    for (QString path = QDir(folder).absolutePath();
         !QFileInfo(path).isSymLink() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (QDir(path).isRoot()) {
            break;
        }
    }
    for (const QString& path : missing) {
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            failedIn = QFileInfo(path).path();
            return error;
        }
    }
    failedIn = folder;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

// Writes the bytes into a new file of that name, through to the disk.
// Returns 0 or the system's error number.
int WriteNewFile(const QByteArray& path, std::span<const std::uint8_t> bytes) {
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    while (!bytes.empty() && error == 0) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        }
    }
    // A full disk may show only here, on file systems that write late.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error;
}

// The picture goes in under a temporary name and is renamed into place
// only once complete, so a failure leaves the old picture as it was. The
// rename replaces a link in the picture's place, not where it points.
int ReplaceFile(const QString& target, std::span<const std::uint8_t> bytes) {
    const QFileInfo info(target);
    for (int attempt = 0;; ++attempt) {
        const QString temporary = info.dir().filePath(
            QStringLiteral(".%1.%2")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const QByteArray name = QFile::encodeName(temporary);
        int error = WriteNewFile(name, bytes);
        if (error == EEXIST && attempt < 8) {
            continue;
        }
        if (error == 0 && ::rename(name.constData(), QFile::encodeName(target).constData()) != 0) {
            error = errno;
        }
        if (error != 0 && error != EEXIST) {
            ::unlink(name.constData());
        }
        return error;
    }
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
    if (const int error = ReplaceFile(target, bytes); error != 0) {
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
    if (!info.exists() && !info.isSymLink()) {
        return QString();
    }
    if (info.isDir() && !info.isSymLink()) {
        return QStringLiteral("„%1“ ist ein Ordner und wird nicht entfernt.")
            .arg(QDir::toNativeSeparators(target));
    }
    if (::unlink(QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        if (error != ENOENT) {
            return QStringLiteral("„%1“ lässt sich nicht entfernen: %2")
                .arg(QDir::toNativeSeparators(target), FileErrorText(error, folder));
        }
    }
    return QString();
}

} // namespace tandolo
