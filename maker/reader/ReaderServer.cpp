#include "maker/reader/ReaderServer.h"

#include "maker/reader/ReaderConfinement.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tandolo {

namespace {

// A photo being read in a child.
struct Child {
    pid_t pid;
    int ended; // readable once the child has ended
    int ends;  // the maker's channel for this photo
    bool stopped = false;
};

// The threads of this process. A fork copies only the calling thread: with
// another thread running, a child could inherit a lock held for ever.
int ThreadCount() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(tasks);
    return count;
}

[[noreturn]] void Leave(const std::vector<Child>& children) {
    for (const Child& child : children) {
        ::kill(child.pid, SIGKILL);
    }
    for (const Child& child : children) {
        ::waitpid(child.pid, nullptr, 0);
    }
    // No checks at exit: the server holds nothing to tidy.
    std::_Exit(0);
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space, so that a child's
// memory cannot be bound by it; the server watches what the child holds
// instead. (AddressSanitizer's own watch would be a thread of the server.)
constexpr int WatchMilliseconds = 20;

bool HoldsTooMuch(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    std::FILE* statm = std::fopen(path, "r");
    if (statm == nullptr) {
        return false;
    }
    long long size = 0;
    long long resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    return read && resident * ::sysconf(_SC_PAGESIZE) > ReaderMemoryBytes;
}
#else
constexpr int WatchMilliseconds = 1000;
#endif

// The child: the request's files in the places the reader expects them,
// nothing else of the server's, confined, then the read.
[[noreturn]] void ReadInChild(pid_t server, const std::array<int, reader::RequestFiles>& files,
                              PhotoUse use, const QByteArray& name, ReadOnePhoto read) {
    // Ends with the server, which ends with the maker.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != server) {
        std::_Exit(8);
    }
    if (::dup2(files[reader::PhotoFile], STDIN_FILENO) < 0 ||
        ::dup2(files[reader::AnswerFile], STDOUT_FILENO) < 0 ||
        ::dup2(files[reader::ErrorFile], STDERR_FILENO) < 0 ||
        ::dup2(files[reader::TurnFile], reader::TurnReplies) < 0 ||
        ::close_range(reader::TurnReplies + 1, ~0U, 0) != 0) {
        std::_Exit(8);
    }
    if (!ConfineReader().isEmpty()) {
        std::_Exit(4);
    }
    read(use, QFile::decodeName(name));
    std::_Exit(0);
}

// Takes a request: its use and photo name, and the files it hands over.
// False where it is not one; its files are closed then.
bool Receive(int requests, char (&data)[reader::MostRequestBytes],
             std::array<int, reader::RequestFiles>& files, PhotoUse& use, bool& heif,
             QByteArray& name, bool& closed) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * reader::RequestFiles)];
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(requests, &message, MSG_CMSG_CLOEXEC);
    closed = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
    if (got <= 0) {
        return false;
    }
    std::vector<int> given;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, fds + i, sizeof fd);
                given.push_back(fd);
            }
        }
    }
    // The kind, the use, a zero byte, the name.
    const char* end = static_cast<const char*>(std::memchr(data, '\0', static_cast<size_t>(got)));
    const std::optional<PhotoUse> asked =
        end != nullptr ? reader::UseOfArgument(data + 1) : std::nullopt;
    const bool whole = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
    if (!asked || !whole || given.size() != reader::RequestFiles) {
        for (int fd : given) {
            ::close(fd);
        }
        return false;
    }
    std::copy(given.begin(), given.end(), files.begin());
    use = *asked;
    heif = data[0] == reader::HeifPhoto;
    name = QByteArray::fromRawData(end + 1, data + got - (end + 1));
    return true;
}

} // namespace

void ServePhotoReads(ReadOnePhoto read, PrepareForHeif prepareForHeif) {
    const pid_t maker = ::getppid();
    const pid_t server = ::getpid();
    if (ThreadCount() != 1) {
        std::_Exit(7);
    }
    std::vector<Child> children;
    std::vector<pollfd> watched;
    bool preparedForHeif = false;
    for (;;) {
        watched.assign(1, pollfd{STDIN_FILENO, POLLIN, 0});
        for (const Child& child : children) {
            watched.push_back({child.ended, POLLIN, 0});
            watched.push_back({child.stopped ? -1 : child.ends, POLLIN, 0});
        }
        const int ready =
            ::poll(watched.data(), watched.size(), children.empty() ? 1000 : WatchMilliseconds);
        // The maker's end of the requests closes when the maker ends, which
        // ends the server below. A server whose maker is gone all the same
        // (a copy of its end held elsewhere) sees it here, within a second:
        // PR_SET_PDEATHSIG would not do, as it follows the thread that
        // started the server, one of the maker's passing readers.
        if (ready < 0 ? errno != EINTR : ::getppid() != maker) {
            Leave(children);
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& child = children[i];
            const pollfd& ended = watched[1 + 2 * i];
            const pollfd& asked = watched[2 + 2 * i];
            if (!child.stopped && asked.revents != 0) {
                // The maker stops waiting (or asks to stop): the child goes.
                ::kill(child.pid, SIGKILL);
                child.stopped = true;
            }
#if defined(__SANITIZE_ADDRESS__)
            if (!child.stopped && HoldsTooMuch(child.pid)) {
                ::kill(child.pid, SIGKILL);
                child.stopped = true;
            }
#endif
            if (ended.revents != 0) {
                int status = 0;
                while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
                }
                ::send(child.ends, &status, sizeof status, MSG_NOSIGNAL);
                ::close(child.ends);
                ::close(child.ended);
                child.pid = 0;
            }
        }
        std::erase_if(children, [](const Child& child) { return child.pid == 0; });

        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        // The request stays in this buffer, never on the heap a child
        // inherits, and is wiped once the child has it: no child holds
        // anything of another photo's, its name included.
        char data[reader::MostRequestBytes];
        std::array<int, reader::RequestFiles> files{};
        PhotoUse use = PhotoUse::Picture;
        bool heif = false;
        QByteArray name;
        bool closed = false;
        if (!Receive(STDIN_FILENO, data, files, use, heif, name, closed)) {
            if (closed) {
                Leave(children);
            }
            continue;
        }
        if (heif && prepareForHeif != nullptr) {
            prepareForHeif();
            // Once loaded, libheif and its codecs must have started no
            // thread either.
            if (!preparedForHeif && ThreadCount() != 1) {
                Leave(children);
            }
            preparedForHeif = true;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ReadInChild(server, files, use, name, read);
        }
        // Through volatile, so that the wiping is not left out as unused.
        std::fill_n(static_cast<volatile char*>(data), sizeof data, '\0');
        const int ended = pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
        for (int i = 0; i < reader::RequestFiles; ++i) {
            if (i != reader::EndFile) {
                ::close(files[static_cast<std::size_t>(i)]);
            }
        }
        if (pid < 0 || ended < 0) {
            // The maker sees its channel close without an end told, as if
            // the server had gone, and asks once more.
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            ::close(files[reader::EndFile]);
            continue;
        }
        children.push_back({pid, ended, files[reader::EndFile]});
    }
}

} // namespace tandolo
