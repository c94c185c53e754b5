// Where pictures come from, what is said about it, and files that must not
// break the program.
#include "picturefiles/PictureLoader.h"

#include "picturefiles/Placeholder.h"
#include "picturefiles/RunLengthCheck.h"
#include "support/RawBitmap.h"
#include "support/TempFolder.h"
#include "support/WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tandolo {
namespace {

using test::CurrentDirectory;
using test::PictureFileName;
using test::SetColour;
using test::StderrCapture;
using test::TestPicture;

// The loader's output is compared in RGB32, so the expected picture for a motif from a given set
// is converted to that format first.
QImage Expected(int motif, int set) {
    return TestPicture(SetColour(motif, set)).convertToFormat(QImage::Format_RGB32);
}

// Each test gets two folders: here_, made the current directory through cwd_, and shipped_, which
// is handed to PictureLoader as the fallback set.
class Loading : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        here_ = MakeFolder(QStringLiteral("here"));
        shipped_ = MakeFolder(QStringLiteral("shipped"));
        cwd_ = std::make_unique<CurrentDirectory>(here_);
    }
    void TearDown() override { cwd_.reset(); }

    QString Here(const QString& name) const { return QDir(here_).filePath(name); }

    QString here_;
    QString shipped_;
    std::unique_ptr<CurrentDirectory> cwd_;
};

// Set 0 sits in the current directory and set 1 in the shipped folder; all 27 motifs, 0 to 26,
// must come from set 0 with nothing printed.
TEST_F(Loading, TakesEveryPictureFromTheCurrentDirectoryAndSaysNothing) {
    test::WritePictureSet(here_, 0);
    test::WritePictureSet(shipped_, 1);
    PictureLoader loader(shipped_);
    StderrCapture err;
    for (int motif = 0; motif <= 26; ++motif) {
        SCOPED_TRACE(motif);
        EXPECT_EQ(loader.Load(PictureFileName(motif).toStdString()), Expected(motif, 0));
    }
    EXPECT_EQ(err.Text(), "");
}

TEST_F(Loading, OpensTheBareNameInTheDirectoryThatIsCurrentAtLoadTime) {
    const QString other = MakeFolder(QStringLiteral("other"));
    test::WritePictureSet(here_, 0);
    test::WritePictureSet(other, 1);
    PictureLoader loader(shipped_);
    EXPECT_EQ(loader.Load("Picturec.bmp"), Expected(3, 0));
    {
        // Bare names resolve against whatever directory is current at each Load call: inside this
        // scope other's set 1 is read, and after it here_'s set 0 is read again.
        const CurrentDirectory moved(other);
        EXPECT_EQ(loader.Load("Picturec.bmp"), Expected(3, 1));
    }
    EXPECT_EQ(loader.Load("Picturec.bmp"), Expected(3, 0));
}

TEST_F(Loading, FallsBackToTheShippedSetAndSaysSoOnce) {
    test::WritePictureSet(shipped_, 1);
    PictureLoader loader(shipped_);
    StderrCapture err;
    for (int motif = 0; motif <= 26; ++motif) {
        SCOPED_TRACE(motif);
        EXPECT_EQ(loader.Load(PictureFileName(motif).toStdString()), Expected(motif, 1));
    }
    // Loading Picture0.bmp again after all 27 motifs have fallen back must add no further line.
    EXPECT_EQ(loader.Load("Picture0.bmp"), Expected(0, 1));
    const std::string text = err.Text();
    EXPECT_EQ(test::LineCount(text), 1) << text;
    // The single line names both the current directory and the shipped folder.
    EXPECT_NE(text.find(QDir::currentPath().toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find(shipped_.toStdString()), std::string::npos) << text;
}

// A file that is there but broken counts as missing; the others still come
// from the current directory.
TEST_F(Loading, FallsBackOnlyForTheFileThatFails) {
    test::WritePictureSet(here_, 0);
    test::WritePictureSet(shipped_, 1);
    // An empty Picture0.bmp exists in here_ but cannot be decoded.
    test::WriteBytes(Here(QStringLiteral("Picture0.bmp")), QByteArray());
    PictureLoader loader(shipped_);
    StderrCapture err;
    EXPECT_EQ(loader.Load("Picture0.bmp"), Expected(0, 1));
    EXPECT_EQ(loader.Load("Picturea.bmp"), Expected(1, 0));
    const std::string text = err.Text();
    EXPECT_EQ(test::LineCount(text), 1) << text;
    EXPECT_NE(text.find("Picture0.bmp"), std::string::npos) << text;
}

TEST_F(Loading, ShowsPlaceholdersAndNamesEachMissingFileOnce) {
    // Neither folder holds any picture, so each load ends with a placeholder.
    const QString nowhere = Path(QStringLiteral("no-such-folder"));
    PictureLoader loader(nowhere);
    StderrCapture err;
    const QImage back = loader.Load("Picture0.bmp");
    const QImage a = loader.Load("Picturea.bmp");
    const QImage b = loader.Load("Pictureb.bmp");
    // A repeated load must give the same placeholder and add no line, so three distinct names give
    // exactly three lines.
    EXPECT_EQ(loader.Load("Picturea.bmp"), a);
    const std::string text = err.Text();

    EXPECT_EQ(test::LineCount(text), 3) << text;
    for (const char* name : {"Picture0.bmp", "Picturea.bmp", "Pictureb.bmp"}) {
        EXPECT_NE(text.find(name), std::string::npos) << text;
    }
    EXPECT_NE(text.find(here_.toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find(nowhere.toStdString()), std::string::npos) << text;

    for (const QImage& image : {back, a, b}) {
        EXPECT_EQ(image.size(), QSize(80, 80));
    }
    EXPECT_NE(a, b);
}

// Every motif has a look of its own, the back differs from all of them, and
// none of them melts into the field's background.
TEST(Placeholders, TellTheMotifsAndTheBackApart) {
    // The field's background is taken to be the application palette's window colour.
    const QColor background = QApplication::palette().color(QPalette::Window);
    std::vector<QImage> pictures;
    for (int motif = 0; motif <= 26; ++motif) {
        pictures.push_back(PlaceholderPicture(PictureFileName(motif).toStdString()));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage& picture = pictures[i];
        ASSERT_EQ(picture.size(), QSize(80, 80));
        int unlikeBackground = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                unlikeBackground += picture.pixelColor(x, y) != background ? 1 : 0;
            }
        }
        // More than nine tenths of the picture, over 5760 of its 6400 pixels, must differ from
        // that background.
        EXPECT_GT(unlikeBackground, 80 * 80 * 9 / 10);
        // Each placeholder is compared with every earlier one, so every pair is checked once.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(picture, pictures[j]) << "same as " << j;
            // Not just a few pixels apart: the tile colours differ.
            EXPECT_NE(picture.pixel(40, 3), pictures[j].pixel(40, 3)) << "same as " << j;
        }
    }
}

TEST_F(Loading, ReadsAReplacedFileAnewEvenWithTheSameSizeAndTime) {
    const QString path = Here(QStringLiteral("Picturea.bmp"));
    test::WriteBitmap(path, TestPicture(SetColour(1, 0)));
    PictureLoader loader(shipped_);
    ASSERT_EQ(loader.Load("Picturea.bmp"), Expected(1, 0));

    const QFileInfo before(path);
    const QDateTime time = before.lastModified();
    // The rewrite uses set 1's colour, and the old modification time is put back, so size and time
    // both match the first file, as the asserts confirm.
    test::WriteBitmap(path, TestPicture(SetColour(1, 1)));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    const QFileInfo after(path);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(after.lastModified(), time);

    // The loader must show the new colours, so nothing kept from the first load may stand in for
    // the file even though its size and time match.
    EXPECT_EQ(loader.Load("Picturea.bmp"), Expected(1, 1));
}

// What a hostile or broken Picturea.bmp can be.
struct Hostile {
    const char* name;
    // Creates the hostile entry at the given path; it may skip or fail fatally, which the test
    // checks before going on.
    std::function<void(const QString& path)> make;
};

void PrintTo(const Hostile& row, std::ostream* out) {
    *out << row.name;
}

std::vector<std::byte> Valid4Bit() {
    return test::BuildBitmap({});
}

// Builds a default bitmap that claims the given size but carries only 3000 pixel bytes of 0x5A.
std::vector<std::byte> Claiming(std::int32_t width, std::int32_t height) {
    test::RawBitmap raw;
    raw.width = width;
    raw.height = height;
    raw.pixels.assign(3000, std::byte{0x5A});
    return test::BuildBitmap(raw);
}

const Hostile hostileFiles[] = {
    {"ZeroBytes", [](const QString& path) { test::WriteBytes(path, QByteArray()); }},
    {"CutInHalf",
     [](const QString& path) {
         std::vector<std::byte> file = Valid4Bit();
         file.resize(file.size() / 2);
         test::WriteBytes(path, file);
     }},
    {"HeaderOnly",
     [](const QString& path) {
         std::vector<std::byte> file = Valid4Bit();
         file.resize(54);
         test::WriteBytes(path, file);
     }},
    {"Claims5600x5600", [](const QString& path) { test::WriteBytes(path, Claiming(5600, 5600)); }},
    {"Claims100000x80", [](const QString& path) { test::WriteBytes(path, Claiming(100000, 80)); }},
    {"PixelOffsetPastTheEnd",
     [](const QString& path) {
         std::vector<std::byte> file = Valid4Bit();
         // Offset 10 of the BMP file header holds where the pixel data starts, and it is set far
         // past the file's end.
         test::PutU32(file, 10, 0x7FFFFFF0U);
         test::WriteBytes(path, file);
     }},
    {"PngNamedBmp",
     [](const QString& path) { ASSERT_TRUE(TestPicture(Qt::red).save(path, "PNG")); }},
    {"GifNamedBmp",
     [](const QString& path) {
         // This is a short GIF file written as raw bytes; sizeof counts the terminating zero,
         // hence the - 1.
         static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                   "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                                   "\x00\x00\x02\x02\x44\x01\x00;";
         test::WriteBytes(path, QByteArray(gif, sizeof gif - 1));
     }},
    {"JpegNamedBmp",
     [](const QString& path) {
         // If Qt cannot write a JPEG, a short fixed byte string is written instead.
         if (!TestPicture(Qt::red).save(path, "JPG")) {
             test::WriteBytes(path, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11));
         }
     }},
    {"TextFile",
     [](const QString& path) { test::WriteBytes(path, QByteArray("BMP is a file format\n")); }},
    // A run whose colour byte the file lacks: the decoder would fill it with a
    // byte it never read.
    {"RunWithoutColour",
     [](const QString& path) { test::WriteBytes(path, test::BuildRunLength(8, 1, 1, {0x01})); }},
    {"FourBitOddRunAtTheEnd",
     [](const QString& path) {
         // In this stream, 80 0x12 fills a row, 0 0 ends it, and a lone 3 is a run count with
         // nothing left to repeat.
         test::WriteBytes(path, test::BuildRunLength(4, 80, 80, {80, 0x12, 0, 0, 3}));
     }},
    // Without masks after the OS/2 2.x header, the decoder would take them
    // from the pixels.
    {"Os2BitFieldsWithoutMasks",
     [](const QString& path) {
         test::WriteBytes(
             path,
             test::BuildBitmap(
                 {.bitCount = 16, .compression = 3, .headerSize = 64, .masksAfterHeader = false}));
     }},
    // Jumps that go nowhere would keep the decoder busy for as long as the
    // file lasts.
    {"EndlessRunLengthData",
     [](const QString& path) {
         std::vector<int> stream;
         // The zero jump 0 2 0 0 is repeated MaxRunLengthReads / 4 + 1 times, so the stream holds
         // more than MaxRunLengthReads bytes.
         for (std::size_t i = 0; i <= MaxRunLengthReads / 4; ++i) {
             stream.insert(stream.end(), {0, 2, 0, 0});
         }
         test::WriteBytes(path, test::BuildRunLength(8, 80, 80, stream));
     }},
    {"TooLarge",
     [](const QString& path) {
         std::vector<std::byte> file = Valid4Bit();
         // Zeroes pad a valid file to 9 MiB, which is 9437184 bytes.
         file.resize(9 * 1024 * 1024);
         test::WriteBytes(path, file);
     }},
    {"Directory", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
    {"DanglingLink",
     [](const QString& path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); }},
    {"Fifo",
     [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
    {"Unreadable",
     [](const QString& path) {
         if (geteuid() == 0) {
             GTEST_SKIP() << "root reads files whatever their permissions";
         }
         test::WriteBytes(path, Valid4Bit());
         // Only the owner's write permission is left, so opening the file for reading fails.
         ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
     }},
};

// Combines the Loading folders with one Hostile row per instance.
class HostileFile : public Loading, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFile, IsRefusedQuicklyAndTheShippedPictureStandsIn) {
    test::WritePictureSet(shipped_, 1);
    const QString path = Here(QStringLiteral("Picturea.bmp"));
    GetParam().make(path);
    // An ASSERT inside make only leaves the lambda, so a fatal failure or a skip there is caught
    // here before timing starts.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }

    QElapsedTimer clock;
    clock.start();
    // A direct read by bare name reaches Picturea.bmp in here_ and must refuse it with a problem
    // text.
    const BitmapFile direct = ReadBitmapFile(QStringLiteral("Picturea.bmp"));
    PictureLoader loader(shipped_);
    QImage shown;
    {
        // Stderr is captured so the fallback notice stays out of the test output; its text is not
        // checked here.
        StderrCapture err;
        shown = loader.Load("Picturea.bmp");
    }
    // Generous: a sound load takes well under a millisecond.
    EXPECT_LT(clock.elapsed(), 5000);

    EXPECT_TRUE(direct.image.isNull());
    EXPECT_FALSE(direct.problem.isEmpty());
    // The shipped set 1 picture must stand in for the refused file.
    EXPECT_EQ(shown, Expected(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(hostileFiles),
                         [](const ::testing::TestParamInfo<Hostile>& row) {
                             return std::string(row.param.name);
                         });

// Picturea.bmp swapped back and forth between a bitmap and a FIFO while it
// is read, as a race between a look at the path and the open would meet it:
// every read ends at once, with the picture or a refusal. Should one wait
// for a writer after all, the test opens the FIFO for writing to free it,
// and fails.
TEST_F(Loading, NeverWaitsOnAFileSwappedForAFifo) {
    const QByteArray path = QFile::encodeName(Here(QStringLiteral("Picturea.bmp")));
    const QByteArray bitmap = QFile::encodeName(Here(QStringLiteral("bitmap")));
    const QByteArray fifo = QFile::encodeName(Here(QStringLiteral("fifo")));
    const QByteArray next = QFile::encodeName(Here(QStringLiteral("next")));
    test::WriteBitmap(QFile::decodeName(bitmap), TestPicture(SetColour(1, 0)));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // The path starts as a hard link to the bitmap, so the first reads find a picture.
    ASSERT_EQ(link(bitmap.constData(), path.constData()), 0);

    std::atomic<bool> done = false;
    std::atomic<int> pictures = 0;
    std::atomic<int> refusals = 0;
    std::vector<std::string> odd;
    // For one second, the reader sorts each result into the picture, the refusal for a non-regular
    // file, or anything else.
    std::thread reader([&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) {
            const BitmapFile file = ReadBitmapFile(QFile::decodeName(path));
            if (file.image == Expected(1, 0)) {
                ++pictures;
            } else if (file.problem == QStringLiteral("not a regular file")) {
                ++refusals;
            } else {
                odd.push_back(file.problem.toStdString());
            }
        }
        done = true;
    });
    // Each rename puts the other one in place in one step.
    QElapsedTimer clock;
    clock.start();
    // The main thread swaps the FIFO and the bitmap into place until the reader finishes or 10
    // seconds pass.
    for (bool toFifo = true; !done && clock.elapsed() < 10000; toFifo = !toFifo) {
        // If link fails, for instance because next still exists, the rename is skipped for that
        // round.
        if (link((toFifo ? fifo : bitmap).constData(), next.constData()) == 0) {
            rename(next.constData(), path.constData());
        }
    }
    const bool stuck = !done;
    if (stuck) {
        // Opening a FIFO for writing without blocking succeeds only while a reader has it open,
        // and that releases the reader's blocked open so join can return.
        const int writer = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            close(writer);
        }
    }
    reader.join();

    EXPECT_FALSE(stuck) << "a read waited for a FIFO writer";
    // The vector odd is read only after join, so the reader thread no longer writes to it.
    EXPECT_TRUE(odd.empty()) << odd.front();
    // Both counts above zero show that the reads met both the bitmap and the FIFO.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(refusals, 0);
}

// An 8-bit run-length picture whose stream covers the bottom row, jumps, and
// ends early: every pixel it leaves out shows palette colour 0.
std::vector<std::byte> SparseRunLength(bool endMarker) {
    test::RawBitmap raw;
    raw.bitCount = 8;
    raw.compression = 1;
    // Index 0 is green and index 1 is red, both written without alpha.
    raw.palette = {0x00FF00, 0xFF0000};
    auto b = [](int v) { return static_cast<std::byte>(v); };
    // The bytes 80 1 paint the bottom row at y = 79, and 0 0 moves to row 78; the jump of 10 right
    // and 5 up lands on x = 10, y = 73, where 4 1 paints x = 10 to 13. That makes 80 + 4 = 84 red
    // pixels.
    raw.pixels = {b(80), b(1),              // bottom row red
                  b(0),  b(0),              // end of line
                  b(0),  b(2), b(10), b(5), // jump 10 right and 5 up
                  b(4),  b(1)};             // four red pixels
    if (endMarker) {
        // The bytes 0 1 mark the end of the picture; without them the stream simply runs out.
        raw.pixels.insert(raw.pixels.end(), {b(0), b(1)});
    }
    return test::BuildBitmap(raw);
}

class RunLengthGaps : public Loading, public ::testing::WithParamInterface<bool> {};

TEST_P(RunLengthGaps, ShowPaletteColourZeroEveryTime) {
    const QString path = Here(QStringLiteral("Picturea.bmp"));
    test::WriteBytes(path, SparseRunLength(GetParam()));
    PictureLoader loader(shipped_);

    // The freed heap is filled with a different byte before each load, so a gap drawn from
    // leftover memory would make the two loads differ.
    test::ScribbleFreedHeap(0x5A);
    const QImage first = loader.Load("Picturea.bmp");
    test::ScribbleFreedHeap(0xA5);
    const QImage second = loader.Load("Picturea.bmp");
    EXPECT_EQ(first, second);

    ASSERT_EQ(first.size(), QSize(80, 80));
    int red = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QRgb pixel = first.pixel(x, y);
            // Every pixel must be one of the two palette colours, and a left-out pixel must show
            // green, index 0.
            ASSERT_TRUE(pixel == qRgb(0, 255, 0) || pixel == qRgb(255, 0, 0))
                << x << "," << y << " " << std::hex << pixel;
            red += pixel == qRgb(255, 0, 0) ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 84);
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(first.pixel(x, 79), qRgb(255, 0, 0));
    }
    EXPECT_EQ(first.pixel(10, 73), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(13, 73), qRgb(255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Streams, RunLengthGaps, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // Instances are named Ended with the end marker and CutOff without
                             // it.
                             return std::string(row.param ? "Ended" : "CutOff");
                         });

} // namespace
} // namespace tandolo
