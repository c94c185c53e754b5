#include "support/OrdinaryUser.h"

#include <grp.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo::test {

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

} // namespace

// Leaving a file user id of 0 also takes the capabilities that override
// file permissions from this thread; going back restores them.
AsOrdinaryUser::AsOrdinaryUser() : changed_(::geteuid() == 0) {
    if (changed_) {
        ::setfsgid(NoGroup);
        ::setfsuid(Nobody);
    }
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (changed_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

void BecomeOrdinaryUser() {
    if (::geteuid() == 0) {
        // Only the calls that are safe between fork and exec; a failure
        // leaves the child as root, which the test then notices.
        if (::setgroups(0, nullptr) == 0 && ::setgid(NoGroup) == 0 && ::setuid(Nobody) == 0) {
            return;
        }
    }
}

bool EveryoneMayRun(const char* program) {
    std::string path = program;
    for (;;) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) {
            return true;
        }
        path.resize(slash);
    }
}

} // namespace tandolo::test
