#pragma once

#include <sys/resource.h>

namespace tandolo::test {

// Files may grow no larger than this while the object lives: a full disk
// for the writer, without one for the machine. The write that would pass
// the limit fails, as on a full disk, instead of ending the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};

} // namespace tandolo::test
