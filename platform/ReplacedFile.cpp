/*
 * Replaces a target file by writing a hidden temporary file beside it and renaming it into place
 * only after a successful flush. Create must come first, then any number of Writes, then Commit;
 * the first error number is stored in error_ and every later step returns it. Discard closes the
 * descriptor and removes any temporary name still held, and the destructor calls it, so an
 * uncommitted file leaves nothing behind. ReplaceFile runs the whole sequence in one call.
 */
#include "platform/ReplacedFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {

ReplacedFile::ReplacedFile(std::string target) : target_(std::move(target)) {}

ReplacedFile::~ReplacedFile() {
    Discard();
}

int ReplacedFile::Create() {
    // A directory at the target is refused at once, before any temporary file is made beside it.
    if (struct stat status{}; ::stat(target_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device random;
    // A name taken by another file is retried with a fresh random suffix, at most nine tries in
    // all; any other error ends at once.
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        // Hidden, so that neither the game nor a file manager showing the
        // folder meanwhile takes it for the file.
        temporary_ = folder + "." + file + suffix;
        fd_ =
            ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            return 0;
        }
        const int error = errno;
        if (error != EEXIST || attempt >= 8) {
            temporary_.clear();
            return error;
        }
    }
}

int ReplacedFile::Write(std::span<const std::byte> bytes) {
    if (fd_ < 0) {
        return error_ != 0 ? error_ : EBADF;
    }
    // Short writes go on from where they stopped, and EINTR is retried; the first other error
    // stops writing and is kept.
    while (!bytes.empty() && error_ == 0) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR) {
            error_ = errno;
        }
    }
    return error_;
}

int ReplacedFile::Commit() {
    if (fd_ < 0) {
        return error_ != 0 ? error_ : EBADF;
    }
    // A full disk may show only here, on file systems that write late.
    if (error_ == 0 && ::fsync(fd_) != 0) {
        error_ = errno;
    }
    // The descriptor is given up even when close fails, and an EINTR from close is not counted as
    // an error.
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) {
        error_ = errno;
    }
    fd_ = -1;
    if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
    }
    // Clearing the name after the rename keeps Discard from unlinking a path that now belongs to
    // the target's directory entry.
    if (error_ == 0) {
        temporary_.clear();
    }
    Discard();
    return error_;
}

void ReplacedFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// Write's result can be ignored here because Commit returns the same stored error.
int ReplaceFile(const std::string& target, std::span<const std::byte> bytes) {
    ReplacedFile file(target);
    if (const int error = file.Create(); error != 0) {
        return error;
    }
    file.Write(bytes);
    return file.Commit();
}

} // namespace tandolo
