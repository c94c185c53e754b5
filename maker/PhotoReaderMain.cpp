// tandolo-fotoleser: decodes photos for the picture maker, which starts it
// once as a server and asks it for each photo (see PhotoReaderProcess.h).
// Each photo is read in a child of its own, which ends with its answer.
#include "maker/photos/HeifLibrary.h"
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/reader/PhotoTransfer.h"
#include "maker/reader/ReaderServer.h"
#include "maker/photos/WholeDecoding.h"
#include "maker/picture/PhotoConversion.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace tandolo;

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(size));
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void AskForTurn() {
    char given = 0;
    if (!WriteAll(STDOUT_FILENO, &reader::AsksForTurn, 1) ||
        ::read(reader::TurnReplies, &given, 1) != 1 || given != reader::GivesTurn) {
        std::_Exit(5);
    }
}

// Loads, while files may still be opened, every image plugin of Qt's,
// which Qt asks in turn when it tells a photo's format. Reads no photo.
// libheif with its codecs is loaded at the first HEIF photo.
void LoadDecoders() {
    QByteArray nothing(64, '\0');
    QBuffer empty(&nothing);
    empty.open(QIODevice::ReadOnly);
    QImageReader::imageFormat(&empty);
    // Where a plugin claimed the empty bytes, those after it are loaded by
    // name.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        empty.seek(0);
        QImageReader(&empty, format).canRead();
    }
}

// In the child, confined.
void ReadPhoto(PhotoUse use, const QString& photoPath) {
    QFile photo;
    if (!photo.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        std::_Exit(3);
    }
    const UprightPhoto read = DecodeOpenPhoto(photo, photoPath, use);
    // The mark and the pixels written apart rather than put in one answer,
    // which would copy a working copy's megabytes.
    const ReaderAnswer answer{read.image, read.problem, read.note};
    const QByteArray head = EncodeReadPhotoHead(answer);
    const QByteArrayView pixels = ReadPhotoPixels(read.image);
    // Ends at once: the child's memory goes with it, and nothing is left to
    // tidy.
    const bool written = WriteAll(STDOUT_FILENO, &reader::Answers, 1) &&
                         WriteAll(STDOUT_FILENO, head.constData(), head.size()) &&
                         WriteAll(STDOUT_FILENO, pixels.data(), pixels.size());
    std::_Exit(written ? 0 : 6);
}

} // namespace

int main(int argc, char**) {
    if (argc != 1) {
        return 2;
    }
    PreparePhotoDecoding();
    LoadDecoders();
    WholeDecoding::AskTurnsThrough(&AskForTurn);
    ServePhotoReads(&ReadPhoto, [] { heif::LoadLibrary(); });
}
