// Pictures are saved under their place's name only, as bitmaps the game
// reads, and a failed save leaves the old picture and no stray file.
#include "picturefiles/PictureWriter.h"

#include "picturefiles/PicturePlaces.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace tandolo {
namespace {

// No two pixels alike in a row or column, so a flip, a shift or swapped
// colour channels show.
QImage Pattern(int seed) {
    // Red steps by 3 per column and green by 3 per row, so across 80 pixels neither repeats (3 ×
    // 79 = 237). qRgb keeps only the low eight bits, so with seed 26 red wraps to 1 at column 77
    // (231 + 26 − 256) and still stays distinct within the row.
    QImage image(80, 80, QImage::Format_RGB888);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            // Blue mixes both coordinates and the seed, so two patterns with different seeds
            // differ even where red happens to match.
            image.setPixel(x, y, qRgb(3 * x + seed, 3 * y, (x * 7 + y * 13 + seed) % 256));
        }
    }
    return image;
}

// Every file below the folder with its bytes, to see that nothing changed.
std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> contents;
    // Hidden and System are included so a leftover dot file or an odd entry left by a failed save
    // shows up. Subdirectories reaches into folders that stand in a picture's place.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so two snapshots of the same root compare entry by
        // entry.
        contents[QDir(folder).relativeFilePath(path)] = test::ReadFile(path);
    }
    return contents;
}

// Each test gets a fresh temporary root, which QTemporaryDir removes when the fixture is
// destroyed.
class Writing : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp stops the test before its body runs, so no test writes outside a
    // valid root.
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    // The name may hold slashes, so it can point to nested folders that don't exist yet.
    QString Path(const QString& name) const { return QDir(root_.path()).filePath(name); }

    QTemporaryDir root_;
};

// Place 0 is the back and places 1 to 26 take the letters a to z, so 26 gives "z". Any place
// outside 0..26 gives an empty name.
TEST(PictureFileName, NamesTheBackAndTheMotifsOnly) {
    const struct {
        int place;
        const char* name;
    } cases[] = {{0, "Picture0.bmp"},
                 {1, "Picturea.bmp"},
                 {2, "Pictureb.bmp"},
                 {26, "Picturez.bmp"},
                 {27, ""},
                 {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFileName(c.place), QString::fromLatin1(c.name)) << c.place;
    }
}

TEST_F(Writing, SavesEachPlaceAsABitmapTheGameReadsToTheSamePixels) {
    // The folder and its parents do not exist yet.
    const QString folder = Path(QStringLiteral("Bilder/Tandolo"));
    // Place 13 maps to "m" (a = 1, …, m = 13), which is why the listing below expects
    // Picturem.bmp.
    for (const int place : {0, 1, 13, 26}) {
        SCOPED_TRACE(place);
        const QImage picture = Pattern(place);
        ASSERT_EQ(WritePicture(picture, folder, place), QString());
        const QImage read = test::ReadWrittenPicture(QDir(folder).filePath(PictureFileName(place)));
        // The original is converted to the read image's format, so pixels are compared and not
        // storage formats.
        EXPECT_EQ(read, picture.convertToFormat(read.format()));
    }
    // The listing includes hidden entries, so a temporary file left beside the four pictures would
    // fail the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Picture0.bmp", "Picturea.bmp", "Picturem.bmp", "Picturez.bmp"}));
}

TEST_F(Writing, ReplacesAnOldPicture) {
    const QString folder = Path(QStringLiteral("Tandolo"));
    ASSERT_EQ(WritePicture(Pattern(1), folder, 1), QString());
    // This is a second save to the same place; the read below must show Pattern(2), not
    // Pattern(1).
    ASSERT_EQ(WritePicture(Pattern(2), folder, 1), QString());
    const QImage read = test::ReadWrittenPicture(QDir(folder).filePath("Picturea.bmp"));
    EXPECT_EQ(read, Pattern(2).convertToFormat(read.format()));
}

// A bad place is reported without a file name, while a wrong size names the file of that place.
TEST_F(Writing, RefusesPlacesAndPicturesThatDoNotFit) {
    const QString folder = Path(QStringLiteral("Tandolo"));
    const struct {
        QImage picture;
        int place;
        const char* problem;
    } cases[] = {
        {Pattern(0), 27, "Es gibt keinen Bildplatz 27."},
        {Pattern(0), -1, "Es gibt keinen Bildplatz -1."},
        {QImage(), 1,
         "„Picturea.bmp“ wurde nicht gespeichert: Das Bild ist nicht 80 × 80 Pixel "
         "groß."},
        {Pattern(0).copy(0, 0, 80, 79), 2,
         "„Pictureb.bmp“ wurde nicht gespeichert: Das Bild ist nicht 80 × 80 Pixel groß."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WritePicture(c.picture, folder, c.place), QString::fromUtf8(c.problem));
    }
    // None of the refused cases may create the folder, so every one of these checks must come
    // before anything is made on disk.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The words say why, the same whatever language the system speaks.
TEST_F(Writing, AFailedSaveSaysWhyAndLeavesTheOldPictureAndNoTemporaryFile) {
    // An earlier picture in place 1, so the failed save can be seen to leave it as it was.
    const auto keep = [](const QString& folder) {
        ASSERT_EQ(WritePicture(Pattern(9), folder, 1), QString());
    };
    // Mode 0555 lets the folder be read and entered but not written.
    const auto readOnly = [](const QString& folder) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    };
    // The guard is held only while WritePicture runs. shared_ptr<void> lets different guard types
    // share one field, and nullptr means no guard.
    const auto asOrdinaryUser = [] { return std::make_shared<test::AsOrdinaryUser>(); };
    const struct {
        const char* name;
        const char* folder; // below the root
        std::function<void(const QString& folder)> arrange;
        std::function<std::shared_ptr<void>()> during;
        const char* why; // %1: the folder, %2: the folder above it
    } cases[] = {
        {"disk full", "Tandolo", keep, [] { return std::make_shared<test::FileSizeLimit>(1000); },
         "„%1/Picturea.bmp“ wurde nicht gespeichert: Auf dem Datenträger ist kein Platz mehr."},
        {"a folder in the picture's place", "Tandolo",
         [](const QString& folder) {
             // This save makes the folder and puts a picture at place 2, so the folder is not
             // empty.
             ASSERT_EQ(WritePicture(Pattern(9), folder, 2), QString());
             // A folder with content now stands where place 1's file goes.
             ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("Picturea.bmp/inside")));
         },
         [] { return nullptr; },
         "„%1/Picturea.bmp“ wurde nicht gespeichert: An seiner Stelle liegt ein Ordner."},
        {"a file in the folder's place", "Tandolo",
         [](const QString& folder) { test::WriteFile(folder, "no folder"); },
         [] { return nullptr; }, "Der Ordner „%1“ lässt sich nicht anlegen: „%1“ ist kein Ordner."},
        {"a folder without write permission", "Tandolo",
         [&](const QString& folder) {
             // The old picture must be written before the folder is made read-only, or this save
             // would fail too.
             keep(folder);
             readOnly(folder);
         },
         asOrdinaryUser,
         "„%1/Picturea.bmp“ wurde nicht gespeichert: Für den Ordner „%1“ fehlt das "
         "Schreibrecht."},
        {"a folder to be made where that is not allowed", "Bilder/Tandolo",
         [&](const QString& folder) { readOnly(QFileInfo(folder).path()); }, asOrdinaryUser,
         "Der Ordner „%1“ lässt sich nicht anlegen: Für den Ordner „%2“ fehlt das "
         "Schreibrecht."},
    };
    // Each case gets its own root, so the read-only folders of one case can't touch the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // Open to everyone, so an ordinary user meets the folder's own rights.
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString folder = QDir(root.path()).filePath(QString::fromLatin1(c.folder));
        c.arrange(folder);
        // The snapshot is taken after arranging, so it holds the old picture that must survive.
        const auto before = Contents(root.path());
        QString problem;
        {
            // The guard ends with this block, so the size limit or the user switch is gone before
            // the tree is read again.
            const auto guard = c.during();
            problem = WritePicture(Pattern(1), folder, 1);
        }
        // The arguments fill %1 and %2. For "Bilder/Tandolo", %2 is root/Bilder, the folder that
        // would have to take the new one.
        EXPECT_EQ(problem, QString::fromUtf8(c.why).arg(folder, QFileInfo(folder).path()));
        // The whole tree must be unchanged: the old picture with the same bytes and no temporary
        // file added.
        EXPECT_EQ(Contents(root.path()), before);
        // Writable again, so the folder can go.
        for (const QString& path : {folder, QFileInfo(folder).path()}) {
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
    }
}

// A link in a picture's place must not lead the writer out of the folder.
TEST_F(Writing, ReplacesALinkRatherThanWritingWhereItPoints) {
    const QString folder = Path(QStringLiteral("Tandolo"));
    const QString elsewhere = Path(QStringLiteral("elsewhere.txt"));
    test::WriteFile(elsewhere, "keep me");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The picture's name in the folder is a link to a file outside it.
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath("Picturea.bmp")));

    ASSERT_EQ(WritePicture(Pattern(1), folder, 1), QString());
    // The link's target must keep its bytes.
    EXPECT_EQ(test::ReadFile(elsewhere), QByteArray("keep me"));
    const QFileInfo written(QDir(folder).filePath("Picturea.bmp"));
    // The link itself must have been replaced by an ordinary file.
    EXPECT_FALSE(written.isSymLink());
    EXPECT_EQ(test::ReadWrittenPicture(written.filePath()).pixel(5, 7), Pattern(1).pixel(5, 7));
}

TEST_F(Writing, RemovesOnePictureAndNothingElse) {
    const QString folder = Path(QStringLiteral("Tandolo"));
    for (const int place : {0, 1, 2}) {
        ASSERT_EQ(WritePicture(Pattern(place), folder, place), QString());
    }
    const QString elsewhere = Path(QStringLiteral("elsewhere.bmp"));
    test::WriteFile(elsewhere, "keep me");
    // The link at place 26 points outside the folder, so removing it must not touch its target.
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath("Picturez.bmp")));

    EXPECT_EQ(RemovePicture(folder, 1), QString());
    // A second removal of the same place finds nothing and still returns an empty string.
    EXPECT_EQ(RemovePicture(folder, 1), QString()) << "nothing left to remove is no error";
    EXPECT_EQ(RemovePicture(folder, 26), QString());
    EXPECT_EQ(RemovePicture(folder, 27), QStringLiteral("Es gibt keinen Bildplatz 27."));
    // Only places 0 and 2 remain, so the link at 26 has gone as well.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"Picture0.bmp", "Pictureb.bmp"}));
    EXPECT_EQ(test::ReadFile(elsewhere), QByteArray("keep me"));
}

} // namespace
} // namespace tandolo
