// The photo reader is started once, as a server that forks a child for each
// photo: a server that went is started anew, two threads are served at
// once, a child's fault stays the child's, the server keeps to one thread,
// and it ends with the maker's end of its requests.
#include "maker/photos/PhotoReader.h"
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/picture/PhotoConversion.h"
#include "support/HeifFiles.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tandolo {
namespace {

using namespace std::chrono_literals;

QString ProcessName(int pid) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The reader servers this process started, found by their program.
std::vector<int> ReaderServers() {
    std::vector<int> servers;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(task.filePath() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (!pid.trimmed().isEmpty() &&
                ProcessName(pid.trimmed().toInt()).endsWith(QStringLiteral("/tandolo-fotoleser"))) {
                servers.push_back(pid.trimmed().toInt());
            }
        }
    }
    return servers;
}

int ThreadsOf(int pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

class ReaderServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        PreparePhotoDecoding();
        qunsetenv("TANDOLO_FOTOLESER");
    }
    void TearDown() override {
        qunsetenv("TANDOLO_FOTOLESER");
        SetPhotoReaderDeadline(60s);
    }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // A photo all in one colour.
    QString Plain(const QString& name, QColor colour) const {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(colour);
        test::WriteFile(Path(name), test::Encoded(image, "png"));
        return Path(name);
    }
    QTemporaryDir dir_;
};

TEST_F(ReaderServer, ThatWentIsStartedAnewForThePhoto) {
    const QString photo = Plain(QStringLiteral("rot.png"), Qt::red);
    ASSERT_EQ(ConvertPhoto(photo).problem, QString());
    const int first = PhotoReaderServer();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);

    const ConvertedPhoto again = ConvertPhoto(photo);
    EXPECT_EQ(again.problem, QString());
    EXPECT_TRUE(test::ShowsOnly(again.picture, qRgb(255, 0, 0)));
    const int second = PhotoReaderServer();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
}

// Two threads read as the maker's batch does, starting on a server that
// went: each photo gets its own answer, none another's.
TEST_F(ReaderServer, ServesTwoThreadsAtOnce) {
    std::vector<QString> photos;
    std::vector<QRgb> colours;
    for (int i = 0; i < 12; ++i) {
        const QColor colour = QColor::fromHsv(i * 30, 255, 200);
        photos.push_back(Plain(QStringLiteral("foto%1.png").arg(i), colour));
        colours.push_back(colour.rgb());
    }
    if (const int running = PhotoReaderServer(); running > 0) {
        ::kill(running, SIGKILL);
    }
    std::vector<ConvertedPhoto> read(photos.size());
    const auto readEvery = [&](std::size_t first) {
        for (std::size_t i = first; i < photos.size(); i += 2) {
            read[i] = ConvertPhoto(photos[i]);
        }
    };
    std::thread even(readEvery, 0);
    std::thread odd(readEvery, 1);
    even.join();
    odd.join();
    for (std::size_t i = 0; i < photos.size(); ++i) {
        EXPECT_EQ(read[i].problem, QString()) << i;
        EXPECT_TRUE(test::ShowsOnly(read[i].picture, colours[i])) << i;
    }
}

// Whatever libraries a read needs, JPEG's or HEIF's, the servers (one for
// each fill of fresh memory) hold one thread: a fork copies only the one
// that calls it.
TEST_F(ReaderServer, KeepsToOneThread) {
    const QString jpeg = Path(QStringLiteral("foto.jpg"));
    test::WriteFile(jpeg, test::Encoded(test::Scene({600, 400}), "jpeg"));
    const QString heic = Path(QStringLiteral("foto.heic"));
    test::WriteFile(heic, test::HeifEncoded({test::Scene({600, 400}), 1, QImage(), 0, false}));
    ASSERT_EQ(ConvertPhoto(jpeg).problem, QString());
    ASSERT_EQ(ConvertPhoto(heic).problem, QString());
    ASSERT_EQ(ReadWorkingPhoto(heic).problem, QString());
    const std::vector<int> servers = ReaderServers();
    EXPECT_GE(servers.size(), 2U) << "a server for each fill";
    for (const int server : servers) {
        EXPECT_EQ(ThreadsOf(server), 1) << server;
    }
}

class FaultyReaderServer : public ReaderServer {
protected:
    void SetUp() override {
        ReaderServer::SetUp();
        qputenv("TANDOLO_FOTOLESER", TANDOLO_TEST_FAULTY_READER);
        SetPhotoReaderDeadline(3s);
    }
    ConvertedPhoto Read(const char* word) const {
        test::WriteFile(Path(QStringLiteral("foto.jpg")), QByteArray(word) + '\n');
        return ConvertPhoto(Path(QStringLiteral("foto.jpg")));
    }
};

// A child that crashes, eats its memory or hangs ends alone: the server
// that forked it reads the next photo.
TEST_F(FaultyReaderServer, OutlivesItsChildrensFaults) {
    ASSERT_EQ(Read("gut").problem, QString());
    const int server = PhotoReaderServer();
    ASSERT_GT(server, 0);
    for (const char* word : {"absturz", "speicher", "haengen"}) {
        EXPECT_EQ(Read(word).problem, QStringLiteral("„foto.jpg“ ließ sich nicht lesen.")) << word;
        EXPECT_EQ(PhotoReaderServer(), server) << word;
    }
    EXPECT_EQ(Read("gut").problem, QString());
    EXPECT_EQ(PhotoReaderServer(), server);
    EXPECT_EQ(::kill(server, 0), 0) << "the server is gone";
}

// The child is confined to no new process, and yet starts threads.
TEST_F(FaultyReaderServer, LetsItsChildStartThreads) {
    const ConvertedPhoto read = Read("faeden");
    EXPECT_EQ(read.problem, QString());
    EXPECT_EQ(read.picture.size(), QSize(80, 80));
}

// A child that ends its server is asked once more of a new one, which it
// ends too: the photo is refused, and the next is read by another server.
TEST_F(FaultyReaderServer, IsAskedOnceMoreWhereItWentDuringARead) {
    ASSERT_EQ(Read("gut").problem, QString());
    const int server = PhotoReaderServer();
    EXPECT_EQ(Read("dienstende").problem, QStringLiteral("„foto.jpg“ ließ sich nicht lesen."));
    const ConvertedPhoto next = Read("gut");
    EXPECT_EQ(next.problem, QString());
    EXPECT_EQ(next.picture.size(), QSize(80, 80));
    EXPECT_NE(PhotoReaderServer(), server);
}

// A server is started by hand here, as the maker starts it, with a photo
// that hangs in its child. When the maker's end of the requests closes the
// server ends, and the child with it.
TEST(ReaderServerEnd, EndsWithTheMakersEndAndStopsItsChild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photoPath = QDir(dir.path()).filePath(QStringLiteral("foto.jpg"));
    test::WriteFile(photoPath, "haengen\n");
    int requests[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, requests), 0);
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(requests[1], STDIN_FILENO);
        ::execl(TANDOLO_TEST_FAULTY_READER, TANDOLO_TEST_FAULTY_READER, nullptr);
        std::_Exit(127);
    }
    ASSERT_GT(server, 0);
    ::close(requests[1]);

    const int photo = ::open(QFile::encodeName(photoPath).constData(), O_RDONLY | O_CLOEXEC);
    int answers[2];
    int errors[2];
    int replies[2];
    int end[2];
    ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, end), 0);
    std::array<int, reader::RequestFiles> files{};
    files[reader::PhotoFile] = photo;
    files[reader::AnswerFile] = answers[1];
    files[reader::ErrorFile] = errors[1];
    files[reader::TurnFile] = replies[1];
    files[reader::EndFile] = end[1];
    ASSERT_TRUE(reader::SendRequest(
        requests[0], reader::Request(PhotoUse::Picture, false, QStringLiteral("foto.jpg")), files));
    for (const int fd : files) {
        ::close(fd);
    }
    // Once the server has forked the photo's child.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(server));
            return children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty();
        },
        20000))
        << "no child";

    ::close(requests[0]);
    int status = -1;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ::waitpid(server, &status, WNOHANG) == server; }, 10000))
        << "the server did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child held the answers' pipe: it closes once the child is gone.
    pollfd closed{answers[0], POLLIN, 0};
    ASSERT_EQ(::poll(&closed, 1, 10000), 1) << "the child lives on";
    char byte = 0;
    EXPECT_EQ(::read(answers[0], &byte, 1), 0);
    for (const int fd : {answers[0], errors[0], replies[0], end[0]}) {
        ::close(fd);
    }
}

} // namespace
} // namespace tandolo
