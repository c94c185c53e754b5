#include "maker/reader/ReaderConfinement.h"

#include <cerrno>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace tandolo {

namespace {

bool Limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// Calls that reach beyond the open files the reader was given. The rest of
// the system's calls stay allowed: the decoders and the C++ runtime need
// memory, threads, clocks and signals, and which of them they need changes
// with every library version.
constexpr const char* Forbidden[] = {
    "open",
    "openat",
    "openat2",
    "creat",
    "open_by_handle_at",
    "name_to_handle_at",
    "socket",
    "socketpair",
    "connect",
    "bind",
    "listen",
    "accept",
    "accept4",
    "execve",
    "execveat",
    "fork",
    "vfork",
    "ptrace",
    "process_vm_readv",
    "process_vm_writev",
    "link",
    "linkat",
    "symlink",
    "symlinkat",
    "unlink",
    "unlinkat",
    "rename",
    "renameat",
    "renameat2",
    "mkdir",
    "mkdirat",
    "rmdir",
    "mknod",
    "mknodat",
    "truncate",
    "chmod",
    "fchmodat",
    "chown",
    "fchownat",
    "lchown",
    "mount",
    "umount2",
    "chroot",
    "pivot_root",
    "setns",
    "unshare",
    "memfd_create",
};

QString Filter() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return QStringLiteral("seccomp_init");
    }
    QString problem;
    for (const char* name : Forbidden) {
        const int call = ::seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR) {
            continue; // not on this architecture or unknown to this libseccomp
        }
        if (::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) != 0) {
            problem = QString::fromLatin1(name);
            break;
        }
    }
    // A new process rather than a thread: glibc's fork is a clone without
    // CLONE_THREAD, which the rule for fork above does not see. clone3
    // passes its flags in memory a filter cannot read; it is refused as
    // unknown, and glibc starts its threads with clone instead.
    if (problem.isEmpty() &&
        ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) != 0) {
        problem = QStringLiteral("clone");
    }
    if (problem.isEmpty() && ::seccomp_syscall_resolve_name("clone3") != __NR_SCMP_ERROR &&
        ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), ::seccomp_syscall_resolve_name("clone3"),
                           0) != 0) {
        problem = QStringLiteral("clone3");
    }
    if (problem.isEmpty() && ::seccomp_load(filter) != 0) {
        problem = QStringLiteral("seccomp_load");
    }
    ::seccomp_release(filter);
    return problem;
}

} // namespace

QString ConfineReader() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return QStringLiteral("PR_SET_NO_NEW_PRIVS");
    }
    // The hard bound a second above the soft one: SIGXCPU first, then SIGKILL.
    if (!Limit(RLIMIT_CPU, ReaderSeconds, ReaderSeconds + 1) || !Limit(RLIMIT_CORE, 0, 0) ||
        !Limit(RLIMIT_FSIZE, 0, 0)) {
        return QStringLiteral("setrlimit");
    }
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow
    // memory; in such a build the bound on memory is left to it.
    if (!Limit(RLIMIT_AS, ReaderMemoryBytes, ReaderMemoryBytes)) {
        return QStringLiteral("setrlimit");
    }
#endif
    return Filter();
}

} // namespace tandolo
