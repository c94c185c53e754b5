#include "picturefiles/PictureWriter.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/BmpWriter.h"
#include "picturefiles/PicturePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <span>

namespace tandolo {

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

    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        return QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(folder);
    }
    const QString target = dir.filePath(fileName);
    // QSaveFile would write through a link to wherever it points; the picture
    // belongs in this folder, so the link itself is replaced.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target)) {
        return QStringLiteral("„%1“ lässt sich nicht ersetzen.").arg(target);
    }
    QSaveFile file(target);
    // Never write straight into the old picture, even where the folder allows
    // no temporary file.
    file.setDirectWriteFallback(false);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("„%1“ lässt sich nicht speichern: %2").arg(target, reason);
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
        return QStringLiteral("„%1“ ist ein Ordner und wird nicht entfernt.").arg(target);
    }
    if (!QFile::remove(target)) {
        return QStringLiteral("„%1“ lässt sich nicht entfernen.").arg(target);
    }
    return QString();
}

} // namespace tandolo
