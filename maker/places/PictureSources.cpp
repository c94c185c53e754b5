#include "maker/places/PictureSources.h"

#include "picturefiles/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tandolo {

namespace {

// Far above 27 entries with long paths; a larger file is not ours.
constexpr std::size_t MaxSourcesBytes = 256 * 1024;
// A picture of the game is 19 KiB; larger files are not ours either.
constexpr std::size_t MaxPictureBytes = 64 * 1024;
constexpr int MaxPathLength = 4096;
const QString Format = QStringLiteral("tandolo-bilder Fotos 1");

// Ties a source to the picture file it was written for.
QString PictureChecksum(const QString& folder, int place) {
    const FileBytes read =
        ReadRegularFile(QDir(folder).filePath(PictureFileName(place)), MaxPictureBytes);
    if (!read.problem.isEmpty()) {
        return QString();
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(read.bytes, QCryptographicHash::Sha256).toHex());
}

bool IsFraction(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= 0.0 &&
           value.toDouble() <= 1.0;
}

// The crop as written, or nothing where any part of it is out of bounds.
std::optional<PhotoCrop> ReadCrop(const QJsonObject& entry) {
    const QJsonValue turns = entry.value(QStringLiteral("turns"));
    const QJsonArray square = entry.value(QStringLiteral("square")).toArray();
    if (!turns.isDouble() || turns.toDouble() != std::floor(turns.toDouble()) ||
        turns.toDouble() < 0 || turns.toDouble() > 3) {
        return std::nullopt;
    }
    PhotoCrop crop{static_cast<int>(turns.toDouble()), QRectF()};
    if (square.isEmpty()) {
        return crop;
    }
    if (square.size() != 4 || !std::all_of(square.begin(), square.end(),
                                           [](const QJsonValue& v) { return IsFraction(v); })) {
        return std::nullopt;
    }
    crop.square = QRectF(square[0].toDouble(), square[1].toDouble(), square[2].toDouble(),
                         square[3].toDouble());
    if (crop.square.isEmpty() || crop.square.right() > 1.0 + 1e-9 ||
        crop.square.bottom() > 1.0 + 1e-9) {
        return std::nullopt;
    }
    return crop;
}

} // namespace

QString PictureSourcesFileName() {
    return QStringLiteral(".tandolo-fotos.json");
}

PictureSources ReadPictureSources(const QString& folder) {
    PictureSources sources;
    if (folder.isEmpty()) {
        return sources;
    }
    const FileBytes read =
        ReadRegularFile(QDir(folder).filePath(PictureSourcesFileName()), MaxSourcesBytes);
    if (!read.problem.isEmpty()) {
        return sources;
    }
    const QJsonObject document = QJsonDocument::fromJson(read.bytes).object();
    if (document.value(QStringLiteral("format")).toString() != Format) {
        return sources;
    }
    const QJsonObject pictures = document.value(QStringLiteral("pictures")).toObject();
    for (int place = 0; place < PlaceCount; ++place) {
        const QJsonObject entry = pictures.value(PictureFileName(place)).toObject();
        const QString photo = entry.value(QStringLiteral("photo")).toString();
        const std::optional<PhotoCrop> crop = ReadCrop(entry);
        if (photo.isEmpty() || photo.size() > MaxPathLength || !QDir::isAbsolutePath(photo) ||
            !crop) {
            continue;
        }
        const QString checksum = entry.value(QStringLiteral("picture")).toString();
        if (checksum.isEmpty() || checksum != PictureChecksum(folder, place)) {
            continue;
        }
        sources[static_cast<std::size_t>(place)] = {photo, *crop};
    }
    return sources;
}

bool WritePictureSources(const QString& folder, const PictureSources& sources) {
    QJsonObject pictures;
    for (int place = 0; place < PlaceCount; ++place) {
        const PhotoSource& source = sources[static_cast<std::size_t>(place)];
        const QString checksum =
            source.photo.isEmpty() ? QString() : PictureChecksum(folder, place);
        if (checksum.isEmpty()) {
            continue;
        }
        QJsonArray square;
        if (!source.crop.square.isEmpty()) {
            square = {source.crop.square.x(), source.crop.square.y(), source.crop.square.width(),
                      source.crop.square.height()};
        }
        pictures.insert(
            PictureFileName(place),
            QJsonObject{{QStringLiteral("photo"), QFileInfo(source.photo).absoluteFilePath()},
                        {QStringLiteral("turns"), source.crop.quarterTurns},
                        {QStringLiteral("square"), square},
                        {QStringLiteral("picture"), checksum}});
    }
    const QString path = QDir(folder).filePath(PictureSourcesFileName());
    if (pictures.isEmpty()) {
        // Nothing to remember: no file, rather than one that says nothing.
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("format"), Format},
                                         {QStringLiteral("pictures"), pictures}})
                   .toJson());
    return file.commit();
}

} // namespace tandolo
