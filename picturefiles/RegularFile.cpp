/*
 * Opens and reads a file only when it is a regular file within a size limit, running every check
 * on the descriptor it actually opened. OpenRegularFile maps open errors to a FileProblem, checks
 * the descriptor with fstat, and then gives it to the QFile, which closes it from then on.
 * ReadRegularFile reads through that raw handle into a growing buffer. It turns any problem into a
 * few English words through ProblemWords.
 */
#include "picturefiles/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {

namespace {

// A missing path, or a non-directory along the path, counts as not found; any other errno counts
// as unreadable.
FileProblem OpenProblem(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileProblem::NotFound;
    // A link loop, or a socket, which cannot be opened as a file.
    case ELOOP:
    case ENXIO:
        return FileProblem::NotAFile;
    default:
        return FileProblem::Unreadable;
    }
}

// Unreadable falls through to the text after the switch, which also covers any value outside the
// enum.
const char* ProblemWords(FileProblem problem) {
    switch (problem) {
    case FileProblem::None:
        return "";
    case FileProblem::NotFound:
        return "not found";
    case FileProblem::NotAFile:
        return "not a regular file";
    case FileProblem::TooLarge:
        return "file too large";
    case FileProblem::Unreadable:
        break;
    }
    return "cannot be read";
}

} // namespace

FileProblem OpenRegularFile(const QString& path, qint64 maxBytes, QFile& file) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return OpenProblem(errno);
    }
    struct stat status {};
    FileProblem problem = FileProblem::None;
    if (::fstat(fd, &status) != 0) {
        problem = FileProblem::Unreadable;
    } else if (!S_ISREG(status.st_mode)) {
        // Directories, FIFOs and devices are all not regular files.
        problem = FileProblem::NotAFile;
    } else if (status.st_size < 0 || status.st_size > maxBytes) {
        problem = FileProblem::TooLarge;
    } else if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                          QFileDevice::AutoCloseHandle)) {
        problem = FileProblem::Unreadable;
    }
    // The descriptor is closed here only on failure; on success the QFile owns it through
    // AutoCloseHandle.
    if (problem != FileProblem::None) {
        ::close(fd);
    }
    return problem;
}

FileBytes ReadRegularFile(const QString& path, std::size_t maxBytes) {
    QFile file;
    const auto limit = static_cast<qint64>(maxBytes);
    if (const FileProblem problem = OpenRegularFile(path, limit, file);
        problem != FileProblem::None) {
        return {QByteArray(), QString::fromLatin1(ProblemWords(problem))};
    }
    // Read to the end, but never more than one byte past the limit, in case
    // the file grows meanwhile.
    QByteArray bytes(file.size() + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer that already holds limit + 1 bytes proves the file too large. Otherwise
        // the buffer doubles, capped at limit + 1. With limit 100 and a 10-byte file, it grows 11,
        // 22, 44, 88, 101. A file that kept its size leaves the spare byte unfilled, and read
        // returns 0.
        if (filled == bytes.size()) {
            if (filled > limit) {
                return {QByteArray(), QString::fromLatin1(ProblemWords(FileProblem::TooLarge))};
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(file.handle(), bytes.data() + filled,
                                   static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) {
                continue;
            }
            return {QByteArray(), QString::fromLatin1(ProblemWords(FileProblem::Unreadable))};
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    // Trims the buffer to the bytes actually read, dropping the spare byte.
    bytes.resize(filled);
    return {bytes, QString()};
}

} // namespace tandolo
