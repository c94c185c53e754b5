#include "maker/photos/PhotoReader.h"

#include "maker/photos/DecoderWarnings.h"
#include "maker/photos/PhotoBounds.h"
#include "maker/photos/PhotoFormats.h"
#include "picturefiles/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tandolo {

namespace {

// Opens the photo for reading if it is a regular file of sane size.
PhotoProblem OpenPhoto(const QString& path, QFile& file) {
    switch (OpenRegularFile(path, MaxPhotoFileBytes, file)) {
    case FileProblem::None:
        return {};
    case FileProblem::NotFound:
        return {PhotoProblemKind::NotFound};
    case FileProblem::NotAFile:
        return {PhotoProblemKind::NotAFile};
    case FileProblem::TooLarge:
        return {PhotoProblemKind::FileTooLarge, QSize(), QFileInfo(path).size()};
    case FileProblem::Unreadable:
        break;
    }
    return {PhotoProblemKind::Unopenable};
}

} // namespace

PhotoRead ReadUpright(const QString& photoPath, DecodedSide decoded) {
    if (photoPath.isEmpty()) {
        return Refused(PhotoProblemKind::NoPhoto);
    }
    QFile file;
    if (const PhotoProblem problem = OpenPhoto(photoPath, file);
        problem.kind != PhotoProblemKind::None) {
        return Refused(problem);
    }
    PhotoFile photo{file, file.peek(256), decoded};
    for (const PhotoFormat& format : PhotoFormats()) {
        if (format.isMine != nullptr && format.isMine(photo.head)) {
            return format.read(photo, nullptr);
        }
    }
    // No format given: Qt's reader tells it by the content, whatever the name.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QByteArray qtName = reader.format();
    for (const PhotoFormat& format : PhotoFormats()) {
        if (format.qtName != nullptr && qtName == format.qtName) {
            return format.read(photo, &reader);
        }
    }
    return Refused(PhotoProblemKind::Unreadable);
}

void PreparePhotoDecoding() {
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
    DecoderWarnings::Install();
}

} // namespace tandolo
