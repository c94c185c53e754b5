#include "maker/cards/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tandolo {

ReplacingFile::ReplacingFile(QString target) : target_(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    Discard();
}

int ReplacingFile::Create() {
    const QFileInfo info(target_);
    if (info.isDir()) {
        return EISDIR;
    }
    for (int attempt = 0;; ++attempt) {
        // Hidden, so that a file manager showing the folder meanwhile does
        // not offer it.
        temporary_ = QFile::encodeName(info.dir().filePath(
            QStringLiteral(".%1.%2")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     0666);
        if (fd_ >= 0) {
            break;
        }
        if (errno != EEXIST || attempt >= 8) {
            temporary_.clear();
            return errno;
        }
    }
    open(QIODevice::WriteOnly);
    return 0;
}

qint64 ReplacingFile::readData(char*, qint64) {
    return -1;
}

qint64 ReplacingFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || error_ != 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd_, data + done, static_cast<std::size_t>(size - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
    return done;
}

int ReplacingFile::Commit() {
    if (fd_ < 0) {
        return error_ != 0 ? error_ : EBADF;
    }
    // A full disk may show only here, on file systems that write late.
    if (error_ == 0 && ::fsync(fd_) != 0) {
        error_ = errno;
    }
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) {
        error_ = errno;
    }
    fd_ = -1;
    close();
    if (error_ == 0 &&
        ::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0) {
        error_ = errno;
    }
    if (error_ == 0) {
        temporary_.clear();
    }
    Discard();
    return error_;
}

void ReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
        temporary_.clear();
    }
    if (isOpen()) {
        close();
    }
}

} // namespace tandolo
