#include "maker/reader/PhotoReaderProcess.h"

#include "maker/photos/HeifPhoto.h"
#include "maker/reader/PhotoTransfer.h"
#include "maker/photos/WholeDecoding.h"
#include "picturefiles/PicturePlaces.h"

#include <QFileInfo>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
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
// The most a request's use and photo name can be.
constexpr qsizetype MaxRequestBytes = reader::MostRequestBytes;
// The size asked for the pipe of the answers, and the most read at once.
constexpr qsizetype PipeBytes = qsizetype{1} << 20;
// How long a server is given to stop a child that is overdue, and to end
// when the maker does.
constexpr qint64 StopMilliseconds = 5000;
constexpr int FinishMilliseconds = 2000;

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
bool MakePipe(Channel& channel, bool large = false) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    channel.ours.Reset(fds[0]);
    channel.theirs.Reset(fds[1]);
    // A working copy crosses in fewer turns of the two processes; where the
    // system allows no larger pipe the default does.
    if (large) {
        ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(PipeBytes));
    }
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

// Starts a reader's server with `requests` as its standard input.
std::optional<pid_t> StartServer(const QString& program, int requests, int fill) {
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        return std::nullopt;
    }
    const Descriptor closedWithUs(nothing);
    SpawnSetup setup;
    ::posix_spawn_file_actions_adddup2(&setup.actions, requests, STDIN_FILENO);
    // The server has nothing to say; each child's errors come through a
    // pipe of its photo's.
    ::posix_spawn_file_actions_adddup2(&setup.actions, nothing, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, nothing, STDERR_FILENO);
    // Nothing of the maker's but what it hands over, whether opened with
    // O_CLOEXEC or not.
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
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
    std::array<char*, 2> arguments = {const_cast<char*>(path.constData()), nullptr};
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

// A reader's server, ended by the maker where it seems gone, else when the
// maker ends and its end of the requests closes.
class Server {
public:
    Server(pid_t pid, int requests) : pid_(pid), requests_(requests) {}
    int Requests() const { return requests_.Get(); }
    pid_t Process() const { return pid_; }
    void End() {
        std::call_once(ended_, [this] {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        });
    }
    // Closes the requests, on which the server ends; waits for it a while.
    void Finish() {
        ::shutdown(requests_.Get(), SHUT_RDWR);
        for (int waited = 0; waited < FinishMilliseconds; waited += 10) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                std::call_once(ended_, [] {});
                return;
            }
            ::usleep(10'000);
        }
        End();
    }

private:
    pid_t pid_;
    Descriptor requests_;
    std::once_flag ended_;
};

// The servers running, one for each reader program and fill: the fill is
// set in the environment a process starts with.
using ServerKey = std::pair<QString, int>;
struct Servers {
    std::mutex mutex;
    std::map<ServerKey, std::shared_ptr<Server>> running;
};

Servers& Running() {
    // Kept to the end: a thread may read a photo while the program ends.
    static auto* const servers = new Servers;
    return *servers;
}

// The servers end before the maker does, so that what they and their
// children used is the maker's in the system's count.
void FinishServers() {
    Servers& servers = Running();
    const std::lock_guard lock(servers.mutex);
    for (auto& [key, server] : servers.running) {
        server->Finish();
    }
    servers.running.clear();
}

std::shared_ptr<Server> RunningServer(const ServerKey& key) {
    Servers& servers = Running();
    const std::lock_guard lock(servers.mutex);
    static const bool finishedAtExit = std::atexit(&FinishServers) == 0;
    (void)finishedAtExit;
    std::shared_ptr<Server>& server = servers.running[key];
    if (!server) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
            servers.running.erase(key);
            return nullptr;
        }
        const Descriptor theirs(fds[1]);
        const std::optional<pid_t> pid = StartServer(key.first, fds[1], key.second);
        if (!pid) {
            ::close(fds[0]);
            servers.running.erase(key);
            return nullptr;
        }
        server = std::make_shared<Server>(*pid, fds[0]);
    }
    return server;
}

void DropServer(const ServerKey& key, const std::shared_ptr<Server>& gone) {
    Servers& servers = Running();
    {
        const std::lock_guard lock(servers.mutex);
        const auto found = servers.running.find(key);
        if (found != servers.running.end() && found->second == gone) {
            servers.running.erase(found);
        }
    }
    gone->End();
}

// Hands the server a request for a photo with the files of its channels.
bool Send(const Server& server, PhotoUse use, bool heif, const QString& photoPath,
          const std::array<int, reader::RequestFiles>& files) {
    return reader::SendRequest(server.Requests(), reader::Request(use, heif, photoPath), files);
}

// Reads what is there without waiting; false at the end or on an error.
bool ReadSome(int fd, QByteArray& into, qsizetype most) {
    char drained[4096];
    const qsizetype had = into.size();
    const qsizetype room = std::min(PipeBytes, most - had);
    if (room <= 0) {
        const ssize_t got = ::read(fd, drained, sizeof drained);
        return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
    }
    // Straight into the answer: a working copy is megabytes. Room for the
    // largest answer costs no memory until it is written, and spares the
    // copies of growing.
    if (into.capacity() < most) {
        into.reserve(most);
    }
    into.resize(had + room);
    const ssize_t got = ::read(fd, into.data() + had, static_cast<std::size_t>(room));
    into.resize(had + std::max<qsizetype>(got, 0));
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    return got > 0;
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

QByteArray reader::Request(PhotoUse use, bool heif, const QString& photoPath) {
    return (heif ? HeifPhoto : OtherPhoto) + QByteArray(UseArgument(use)) + '\0' +
           QFile::encodeName(photoPath);
}

bool reader::SendRequest(int socket, const QByteArray& request,
                         const std::array<int, RequestFiles>& files) {
    if (request.size() > MaxRequestBytes) {
        return false;
    }
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * RequestFiles)] = {};
    iovec part{const_cast<char*>(request.constData()), static_cast<std::size_t>(request.size())};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * RequestFiles);
    std::memcpy(CMSG_DATA(header), files.data(), sizeof(int) * RequestFiles);
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == request.size();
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

namespace {

// How a read in a server's child went: its answer, or that the server went
// before it told how the child ended.
struct Attempt {
    ReaderAnswer answer;
    bool serverGone = false;
};

// The photo's end: the child's wait status from the server, a stop from us.
bool MakeEndChannel(Channel& channel) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        return false;
    }
    channel.ours.Reset(fds[0]);
    channel.theirs.Reset(fds[1]);
    return true;
}

// Takes what the server tells of the child's end: true with the status, or
// false where the server went without telling.
std::optional<bool> ReadEnd(int end, int& status) {
    int told = 0;
    const ssize_t got = ::recv(end, &told, sizeof told, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return std::nullopt;
    }
    if (got != static_cast<ssize_t>(sizeof told)) {
        return false;
    }
    status = told;
    return true;
}

Attempt ReadOnce(const Server& server, QFile& photo, const QString& photoPath, PhotoUse use) {
    const ReaderAnswer failed{QImage(), QString()};
    Channel answers;
    Channel errors;
    Channel replies;
    Channel end;
    if (!MakePipe(answers, true) || !MakePipe(errors) || !MakeReplyChannel(replies) ||
        !MakeEndChannel(end)) {
        return {failed};
    }
    std::array<int, reader::RequestFiles> files{};
    files[reader::PhotoFile] = photo.handle();
    files[reader::AnswerFile] = answers.theirs.Get();
    files[reader::ErrorFile] = errors.theirs.Get();
    files[reader::TurnFile] = replies.theirs.Get();
    files[reader::EndFile] = end.theirs.Get();
    char head[256];
    const ssize_t got = ::pread(photo.handle(), head, sizeof head, 0);
    const bool heif = got > 0 && IsHeifFile(QByteArray::fromRawData(head, got));
    const bool sent = Send(server, use, heif, photoPath, files);
    answers.theirs.Close();
    errors.theirs.Close();
    replies.theirs.Close();
    end.theirs.Close();
    if (!sent) {
        return {failed, true};
    }

    QByteArray answer;
    QByteArray errorText;
    std::optional<WholeDecoding> turn;
    bool answersOpen = true;
    bool errorsOpen = true;
    std::optional<bool> ended; // told the status, or the server went
    int status = 0;
    bool overdue = false;
    qint64 deadline = Now() + deadlineMilliseconds.load();
    while (answersOpen || errorsOpen || !ended) {
        const qint64 left = deadline - Now();
        if (left <= 0) {
            overdue = true;
            break;
        }
        std::array<pollfd, 3> watched = {pollfd{answersOpen ? answers.ours.Get() : -1, POLLIN, 0},
                                         pollfd{errorsOpen ? errors.ours.Get() : -1, POLLIN, 0},
                                         pollfd{!ended ? end.ours.Get() : -1, POLLIN, 0}};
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
        if (!ended && watched[2].revents != 0) {
            ended = ReadEnd(end.ours.Get(), status);
        }
    }
    if (overdue) {
        // The server stops the child; once it has gone, so has its memory.
        const char stop = reader::Stop;
        ::send(end.ours.Get(), &stop, 1, MSG_NOSIGNAL);
        pollfd watched{end.ours.Get(), POLLIN, 0};
        const qint64 stopping = Now() + StopMilliseconds;
        while (!ended && Now() < stopping) {
            if (::poll(&watched, 1, static_cast<int>(stopping - Now())) > 0) {
                ended = ReadEnd(end.ours.Get(), status);
            }
        }
    }
    turn.reset();
    if (!overdue && ended && !*ended) {
        return {failed, true};
    }

    // The answer is read where it lies: a working copy is megabytes, and
    // each copy of it costs fresh pages.
    const QByteArrayView reply =
        QByteArrayView(answer).sliced(answer.startsWith(reader::AsksForTurn) ? 1 : 0);
    const bool exited =
        !overdue && ended.value_or(false) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && reply.startsWith(reader::Answers) && reply.size() <= MaxAnswerBytes) {
        const QByteArray body = QByteArray::fromRawData(reply.data() + 1, reply.size() - 1);
        if (std::optional<ReaderAnswer> read = DecodeReadPhoto(body, use)) {
            return {std::move(*read)};
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // In a build with sanitizers the reader's report is the finding.
    if (!errorText.isEmpty()) {
        std::fwrite(errorText.constData(), 1, static_cast<std::size_t>(errorText.size()), stderr);
    }
#endif
    return {failed};
}

} // namespace

ReaderAnswer ReadInReaderProcess(QFile& photo, const QString& photoPath, PhotoUse use, int fill) {
    const ServerKey key{PhotoReaderProgram(), fill};
    if (key.first.isEmpty()) {
        return {QImage(), QString()};
    }
    // A server that went, killed or crashed, is started anew once for the
    // photo; a child's own failure is the photo's.
    for (int attempt = 0;; ++attempt) {
        const std::shared_ptr<Server> server = RunningServer(key);
        if (!server || ::lseek(photo.handle(), 0, SEEK_SET) != 0) {
            return {QImage(), QString()};
        }
        Attempt read = ReadOnce(*server, photo, photoPath, use);
        if (!read.serverGone) {
            return std::move(read.answer);
        }
        DropServer(key, server);
        if (attempt == 1) {
            return std::move(read.answer);
        }
    }
}

int PhotoReaderServer(int fill) {
    Servers& servers = Running();
    const std::lock_guard lock(servers.mutex);
    const auto found = servers.running.find({PhotoReaderProgram(), fill});
    return found != servers.running.end() ? static_cast<int>(found->second->Process()) : 0;
}

} // namespace tandolo
