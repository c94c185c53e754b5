// Whether the command line may take each photo while later ones are still
// read: only where no photo lies in the target folder, however the photo or
// the folder is named.
#include "maker/commandline/PhotosApart.h"

#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tandolo {
namespace {

struct ApartCase {
    const char* name;
    QStringList photos; // in the temporary folder
    const char* folder;
    bool apart;
};

class PhotosApart : public test::TempFolderTest, public ::testing::WithParamInterface<ApartCase> {
protected:
    // Ziel/Picturea.bmp, Kamera/foto.jpg, Verweis -> Ziel and
    // Kamera/bild.jpg -> ../Ziel/Picturea.bmp.
    void SetUp() override {
        TempFolderTest::SetUp();
        for (const char* file : {"Ziel/Picturea.bmp", "Kamera/foto.jpg"}) {
            MakeFolder(QString::fromUtf8(file).section(u'/', 0, 0));
            QFile made(Path(QString::fromUtf8(file)));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << file;
        }
        ASSERT_EQ(::symlink("Ziel", Path("Verweis").toLocal8Bit().constData()), 0);
        ASSERT_EQ(
            ::symlink("../Ziel/Picturea.bmp", Path("Kamera/bild.jpg").toLocal8Bit().constData()),
            0);
    }
};

TEST_P(PhotosApart, OnlyWhereNoPhotoLiesInTheTargetFolder) {
    const ApartCase& c = GetParam();
    QStringList photos;
    for (const QString& photo : c.photos) {
        photos << Path(photo);
    }
    EXPECT_EQ(PhotosApartFrom(photos, Path(QString::fromUtf8(c.folder))), c.apart);
}

const ApartCase ApartCases[] = {
    {"elsewhere", {"Kamera/foto.jpg"}, "Ziel", true},
    {"targetNotYetThere", {"Kamera/foto.jpg"}, "Neu", true},
    {"oneInTheTarget", {"Kamera/foto.jpg", "Ziel/Picturea.bmp"}, "Ziel", false},
    {"throughAFolderLink", {"Verweis/Picturea.bmp"}, "Ziel", false},
    {"targetThroughALink", {"Ziel/Picturea.bmp"}, "Verweis", false},
    {"photoALinkIntoTheTarget", {"Kamera/bild.jpg"}, "Ziel", false},
    {"roundabout", {"Kamera/../Ziel/Picturea.bmp"}, "Ziel", false},
    {"missingInTheTarget", {"Ziel/fehlt.jpg"}, "Ziel", false},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, PhotosApart, ::testing::ValuesIn(ApartCases),
                         [](const ::testing::TestParamInfo<ApartCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace tandolo
