/*
 * Lowers the soft file-size limit for the object's lifetime and ignores SIGXFSZ, so oversized
 * writes fail with an error; the destructor restores both.
 */
#include "support/FileSizeLimit.h"

#include <csignal>

namespace tandolo::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, SIG_DFL);
}

} // namespace tandolo::test
