#include "maker/photos/PhotoReaderProcess.h"

#include "maker/photos/PhotoTransfer.h"
#include "maker/photos/ReaderConfinement.h"
#include "maker/photos/WholeDecoding.h"
#include "picturefiles/PicturePlaces.h"

#include <QFileInfo>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tandolo {

namespace {

std::atomic<long long> deadlineMilliseconds{60'000};

// The most a reader's answer can be: a working copy at eight bytes a pixel,
// and its texts.
constexpr qsizetype MaxAnswerBytes =
    qsizetype{WorkingPhotoSide} * WorkingPhotoSide * 8 + (qsizetype{1} << 16);
// What is kept of a reader's standard error, shown only where a sanitizer
// found a fault in it.
constexpr qsizetype MaxErrorBytes = qsizetype{1} << 16;

// A file descriptor closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

// Our end and the reader's.
struct Channel {
    Descriptor ours;
    Descriptor theirs;
};

// A pipe from the reader to us.
bool MakePipe(Channel& channel) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    channel.ours.Reset(fds[0]);
    channel.theirs.Reset(fds[1]);
    return true;
}

// The replies to requests for a turn go through a socket, so that a reply
// to a reader that died costs no SIGPIPE.
bool MakeReplyChannel(Channel& channel) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return false;
    }
    channel.ours.Reset(fds[0]);
    channel.theirs.Reset(fds[1]);
    ::shutdown(fds[0], SHUT_RD);
    ::shutdown(fds[1], SHUT_WR);
    return true;
}

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// This process's environment, with the memory the reader's allocator hands
// out filled with `fill` where it is not 0: glibc's MALLOC_PERTURB_, or
// AddressSanitizer's own fill in a build with it.
std::vector<QByteArray> ReaderEnvironment(int fill) {
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("MALLOC_PERTURB_=") && !variable.startsWith("ASAN_OPTIONS=")) {
            environment.push_back(variable);
        }
    }
    QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
#if defined(__SANITIZE_ADDRESS__)
    // The reader's bound on memory, which its address space cannot be here.
    sanitizer += QByteArray(sanitizer.isEmpty() ? "" : ":") +
                 "hard_rss_limit_mb=" + QByteArray::number(ReaderMemoryBytes >> 20);
#endif
    if (fill != 0) {
        environment.push_back("MALLOC_PERTURB_=" + QByteArray::number(fill));
        sanitizer += QByteArray(sanitizer.isEmpty() ? "" : ":") +
                     "max_malloc_fill_size=2147483647:malloc_fill_byte=" + QByteArray::number(fill);
    } else if (const QByteArray perturb = qgetenv("MALLOC_PERTURB_"); !perturb.isEmpty()) {
        environment.push_back("MALLOC_PERTURB_=" + perturb);
    }
    if (!sanitizer.isEmpty()) {
        environment.push_back("ASAN_OPTIONS=" + sanitizer);
    }
    return environment;
}

std::optional<pid_t> Start(const QString& program, int photo, int answers, int errors, int replies,
                           PhotoUse use, const QString& photoPath, int fill) {
    SpawnSetup setup;
    ::posix_spawn_file_actions_adddup2(&setup.actions, photo, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, answers, 1);
    ::posix_spawn_file_actions_adddup2(&setup.actions, errors, 2);
    ::posix_spawn_file_actions_adddup2(&setup.actions, replies, reader::TurnReplies);
    // Nothing of the maker's but what it hands over, whether opened with
    // O_CLOEXEC or not.
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, reader::TurnReplies + 1);
    // The reader starts with no signal blocked or ignored, whatever this
    // thread has.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    const QByteArray name = QFile::encodeName(photoPath);
    std::array<char*, 4> arguments = {const_cast<char*>(path.constData()),
                                      const_cast<char*>(reader::UseArgument(use)),
                                      const_cast<char*>(name.constData()), nullptr};
    std::vector<QByteArray> environment = ReaderEnvironment(fill);
    std::vector<char*> variables;
    for (QByteArray& variable : environment) {
        variables.push_back(variable.data());
    }
    variables.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes, arguments.data(),
                      variables.data()) != 0) {
        return std::nullopt;
    }
    return pid;
}

// Reads what is there without waiting; false at the end or on an error.
bool ReadSome(int fd, QByteArray& into, qsizetype most) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    if (got == 0) {
        return false;
    }
    if (into.size() + got > most) {
        into.append(buffer, std::max<qsizetype>(0, most - into.size()));
        return true;
    }
    into.append(buffer, got);
    return true;
}

// Each use with the longest side the reader gives and the argument that
// asks for it, in the order of PhotoUse.
struct ReadingUse {
    PhotoUse use;
    int longestSide;
    const char* argument;
};
constexpr ReadingUse ReadingUses[] = {
    {PhotoUse::Picture, PictureSide, reader::PictureArgument},
    {PhotoUse::Cutting, WorkingPhotoSide, reader::CuttingArgument},
    {PhotoUse::Preview, PreviewPhotoSide, reader::PreviewArgument},
};

const ReadingUse& UseOf(PhotoUse use) {
    return ReadingUses[static_cast<std::size_t>(use)];
}

qint64 Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace

int LongestSide(PhotoUse use) {
    return UseOf(use).longestSide;
}

const char* reader::UseArgument(PhotoUse use) {
    return UseOf(use).argument;
}

std::optional<PhotoUse> reader::UseOfArgument(const char* argument) {
    for (const ReadingUse& reading : ReadingUses) {
        if (std::strcmp(argument, reading.argument) == 0) {
            return reading.use;
        }
    }
    return std::nullopt;
}

QString PhotoReaderProgram() {
    const QString fromEnvironment = qEnvironmentVariable("TANDOLO_FOTOLESER");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QStringLiteral("tandolo-fotoleser");
    for (const QString& candidate :
         {folder + u'/' + name,
          folder + u'/' + QStringLiteral(TANDOLO_READER_FROM_PROGRAM) + u'/' + name}) {
        if (QFileInfo(candidate).isExecutable()) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return QString();
}

void SetPhotoReaderDeadline(std::chrono::milliseconds deadline) {
    deadlineMilliseconds = deadline.count();
}

ReaderAnswer ReadInReaderProcess(QFile& photo, const QString& photoPath, PhotoUse use, int fill) {
    const ReaderAnswer failed{QImage(), QString()};
    const QString program = PhotoReaderProgram();
    if (program.isEmpty() || ::lseek(photo.handle(), 0, SEEK_SET) != 0) {
        return failed;
    }
    Channel answers;
    Channel errors;
    Channel replies;
    if (!MakePipe(answers) || !MakePipe(errors) || !MakeReplyChannel(replies)) {
        return failed;
    }
    const std::optional<pid_t> started =
        Start(program, photo.handle(), answers.theirs.Get(), errors.theirs.Get(),
              replies.theirs.Get(), use, photoPath, fill);
    answers.theirs.Close();
    errors.theirs.Close();
    replies.theirs.Close();
    if (!started) {
        return failed;
    }
    const pid_t pid = *started;

    QByteArray answer;
    QByteArray errorText;
    std::optional<WholeDecoding> turn;
    bool answersOpen = true;
    bool errorsOpen = true;
    bool overdue = false;
    qint64 deadline = Now() + deadlineMilliseconds.load();
    while (answersOpen || errorsOpen) {
        const qint64 left = deadline - Now();
        if (left <= 0) {
            overdue = true;
            break;
        }
        std::array<pollfd, 2> watched = {pollfd{answersOpen ? answers.ours.Get() : -1, POLLIN, 0},
                                         pollfd{errorsOpen ? errors.ours.Get() : -1, POLLIN, 0}};
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            overdue = true;
            break;
        }
        if (answersOpen && watched[0].revents != 0) {
            answersOpen = ReadSome(answers.ours.Get(), answer, MaxAnswerBytes + 1);
            if (!turn && answer.startsWith(reader::AsksForTurn)) {
                // Waiting for the turn is no time of the reader's.
                turn.emplace();
                deadline = Now() + deadlineMilliseconds.load();
                const char given = reader::GivesTurn;
                ::send(replies.ours.Get(), &given, 1, MSG_NOSIGNAL);
            }
        }
        if (errorsOpen && watched[1].revents != 0) {
            errorsOpen = ReadSome(errors.ours.Get(), errorText, MaxErrorBytes);
        }
    }
    if (overdue) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    turn.reset();

    // The answer is read where it lies: a working copy is megabytes, and
    // each copy of it costs fresh pages.
    const QByteArrayView reply =
        QByteArrayView(answer).sliced(answer.startsWith(reader::AsksForTurn) ? 1 : 0);
    const bool exited = !overdue && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && reply.startsWith(reader::Answers) && reply.size() <= MaxAnswerBytes) {
        const QByteArray body = QByteArray::fromRawData(reply.data() + 1, reply.size() - 1);
        if (std::optional<ReaderAnswer> read = DecodeReadPhoto(body, use)) {
            return std::move(*read);
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // In a build with sanitizers the reader's report is the finding.
    if (!errorText.isEmpty()) {
        std::fwrite(errorText.constData(), 1, static_cast<std::size_t>(errorText.size()), stderr);
    }
#endif
    return failed;
}

} // namespace tandolo
