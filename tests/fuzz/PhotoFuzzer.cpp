// libFuzzer entry point for the photo path: every input is one photo file's
// bytes, decoded as the photo reader decodes it, for a picture and to be cut
// by hand, and held to the properties every read has:
// - the picture is 80 x 80 RGB888, or there is none and a German problem
//   names the file;
// - a second read of the same bytes gives the same picture or problem;
// - the crop reading accepts what the conversion accepts, and refuses the
//   same with the same words;
// - no read takes more than ReadSeconds of the thread's processor time (the
//   reader is stopped at ReaderSeconds); memory is bounded by libFuzzer's
//   -malloc_limit_mb, which scripts/fuzz.sh sets to the reader's bound.
// A broken property aborts the run like a crash, with the reason.
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/picture/PhotoConversion.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tandolo;

constexpr double ReadSeconds = 5.0;
const QString Name = QStringLiteral("foto.jpg");
int photoFile = -1;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The bytes as an open regular file, as the reader is given its photo.
UprightPhoto Read(const QByteArray& bytes, PhotoUse use, double& seconds) {
    if (ftruncate(photoFile, 0) != 0 ||
        pwrite(photoFile, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0) !=
            static_cast<ssize_t>(bytes.size()) ||
        lseek(photoFile, 0, SEEK_SET) != 0) {
        std::fprintf(stderr, "cannot write the photo file\n");
        std::abort();
    }
    QFile file;
    if (!file.open(photoFile, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle)) {
        std::fprintf(stderr, "cannot open the photo file\n");
        std::abort();
    }
    const double start = ThreadSeconds();
    UprightPhoto read = DecodeOpenPhoto(file, Name, use);
    seconds = ThreadSeconds() - start;
    return read;
}

std::string Check(const QByteArray& bytes) {
    double seconds = 0;
    const UprightPhoto picture = Read(bytes, PhotoUse::Picture, seconds);
    if (seconds > ReadSeconds) {
        return "a picture took " + std::to_string(seconds) + " s";
    }
    if (picture.image.isNull()) {
        if (!picture.problem.startsWith(QStringLiteral("„foto.jpg“ "))) {
            return "no picture, and the problem does not name the file: " +
                   picture.problem.toStdString();
        }
    } else if (!picture.problem.isEmpty() || picture.image.size() != QSize(80, 80) ||
               picture.image.format() != QImage::Format_RGB888) {
        return "a picture that is no 80 x 80 RGB888 picture, or one with a problem";
    }
    const UprightPhoto again = Read(bytes, PhotoUse::Picture, seconds);
    if (again.image != picture.image || again.problem != picture.problem) {
        return "the same bytes gave another picture the second time";
    }
    const UprightPhoto working = Read(bytes, PhotoUse::Cutting, seconds);
    if (seconds > ReadSeconds) {
        return "a working copy took " + std::to_string(seconds) + " s";
    }
    if (working.problem != picture.problem) {
        return "the conversion and the crop reading disagree: \"" + picture.problem.toStdString() +
               "\" and \"" + working.problem.toStdString() + "\"";
    }
    if (!working.image.isNull() &&
        (working.image.width() > WorkingPhotoSide || working.image.height() > WorkingPhotoSide)) {
        return "a working copy larger than a working copy may be";
    }
    const UprightPhoto preview = Read(bytes, PhotoUse::Preview, seconds);
    if (seconds > ReadSeconds) {
        return "a preview took " + std::to_string(seconds) + " s";
    }
    if (preview.image.isNull()
            ? !preview.problem.startsWith(QStringLiteral("„foto.jpg“ "))
            : !preview.problem.isEmpty() || preview.image.width() > PreviewPhotoSide ||
                  preview.image.height() > PreviewPhotoSide) {
        return "a preview larger than a preview may be, or without a problem that names the file";
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Image plugins are looked up through the application's library paths.
    static QCoreApplication application(*argc, *argv);
    PreparePhotoDecoding();
    photoFile = memfd_create("foto", MFD_CLOEXEC);
    return photoFile >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string failure = Check(bytes);
    if (!failure.empty()) {
        std::fprintf(stderr, "\nproperty broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
