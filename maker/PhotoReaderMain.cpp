// tandolo-fotoleser: decodes one photo for the picture maker, which starts
// it for each photo (see PhotoReaderProcess.h). Standard input is the open
// photo, the second argument its name for the messages; the answer goes to
// standard output.
#include "maker/photos/HeifLibrary.h"
#include "maker/photos/HeifPhoto.h"
#include "maker/photos/PhotoReaderProcess.h"
#include "maker/photos/PhotoTransfer.h"
#include "maker/photos/ReaderConfinement.h"
#include "maker/photos/WholeDecoding.h"
#include "maker/picture/PhotoConversion.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>
#include <optional>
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

// Loads, while files may still be opened, what decodes this photo: libheif
// with its codecs, or Qt's image plugins as far as the one that claims it.
void LoadDecoder(QFile& photo) {
    if (IsHeifFile(photo.peek(256))) {
        heif::LoadLibrary();
    } else {
        QImageReader::imageFormat(&photo);
    }
    photo.seek(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::optional<PhotoUse> use = reader::UseOfArgument(argv[1]);
    if (!use) {
        return 2;
    }
    const QString photoPath = QFile::decodeName(argv[2]);
    PreparePhotoDecoding();
    QFile photo;
    if (!photo.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        return 3;
    }
    LoadDecoder(photo);
    if (!ConfineReader().isEmpty()) {
        std::_Exit(4);
    }
    WholeDecoding::AskTurnsThrough(&AskForTurn);
    const UprightPhoto read = DecodeOpenPhoto(photo, photoPath, *use);
    // The mark written apart rather than put in front of the answer, which
    // would copy a working copy's megabytes.
    const QByteArray answer = EncodeReadPhoto({read.image, read.problem, read.note});
    // Ends at once: the reader's memory goes with it, and nothing is left to
    // tidy.
    const bool written = WriteAll(STDOUT_FILENO, &reader::Answers, 1) &&
                         WriteAll(STDOUT_FILENO, answer.constData(), answer.size());
    std::_Exit(written ? 0 : 6);
}
