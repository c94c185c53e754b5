#include "picturefiles/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }

private:
    int fd_;
};

FileBytes Refused(const char* problem) {
    return {QByteArray(), QString::fromLatin1(problem)};
}

const char* OpenProblem(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "not found";
    case ELOOP:
        return "not a regular file";
    default:
        return "cannot be read";
    }
}

} // namespace

FileBytes ReadRegularFile(const QString& path, std::size_t maxBytes) {
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        return Refused(OpenProblem(errno));
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return Refused("cannot be read");
    }
    // Directories, FIFOs and devices are all not regular files.
    if (!S_ISREG(status.st_mode)) {
        return Refused("not a regular file");
    }
    if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > maxBytes) {
        return Refused("file too large");
    }

    // Read to the end, but never more than one byte past the limit, in case
    // the file grows meanwhile.
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (static_cast<std::size_t>(filled) > maxBytes) {
                return Refused("file too large");
            }
            bytes.resize(
                std::min<qsizetype>(bytes.size() * 2, static_cast<qsizetype>(maxBytes) + 1));
        }
        const ssize_t got = ::read(fd.Get(), bytes.data() + filled,
                                   static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Refused("cannot be read");
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.resize(filled);
    return {bytes, QString()};
}

} // namespace tandolo
