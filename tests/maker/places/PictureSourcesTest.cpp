// The file beside the own pictures that says which photo and crop each came
// from: read back as written, tied to the picture file it was written for,
// and anything damaged, foreign or out of bounds read as nothing known.
#include "maker/places/PictureSources.h"

#include "picturefiles/PictureWriter.h"
#include "support/PhotoFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

QImage Solid(QRgb colour) {
    QImage image(80, 80, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

class PictureSourcesTest : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        folder_ = MakeFolder("Tandolo");
        ASSERT_EQ(WritePicture(Solid(qRgb(200, 0, 0)), folder_, 1), QString());
        ASSERT_EQ(WritePicture(Solid(qRgb(0, 0, 200)), folder_, 3), QString());
        sources_[1] = {Path("fotos/a.jpg"), PhotoCrop{1, QRectF(0.25, 0.125, 0.5, 0.5)}};
        sources_[3] = {Path("fotos/c.heic"), PhotoCrop{}};
        // No picture file at this place: nothing to tie the source to.
        sources_[4] = {Path("fotos/d.jpg"), PhotoCrop{}};
    }

    QString SourcesFile() const { return QDir(folder_).filePath(PictureSourcesFileName()); }

    QString folder_;
    PictureSources sources_;
};

TEST_F(PictureSourcesTest, ReadBackAsWrittenForThePicturesAsTheyAre) {
    ASSERT_TRUE(WritePictureSources(folder_, sources_));
    PictureSources read = ReadPictureSources(folder_);
    EXPECT_EQ(read[1].photo, sources_[1].photo);
    EXPECT_EQ(read[1].crop, sources_[1].crop);
    EXPECT_EQ(read[3].photo, sources_[3].photo);
    EXPECT_EQ(read[3].crop, PhotoCrop{});
    EXPECT_TRUE(read[4].photo.isEmpty());
    EXPECT_TRUE(read[0].photo.isEmpty());

    // A picture replaced by hand is no longer the one the photo gave.
    ASSERT_EQ(WritePicture(Solid(qRgb(0, 200, 0)), folder_, 3), QString());
    read = ReadPictureSources(folder_);
    EXPECT_EQ(read[1].photo, sources_[1].photo);
    EXPECT_TRUE(read[3].photo.isEmpty());

    // Nothing left to remember: no file.
    ASSERT_TRUE(WritePictureSources(folder_, PictureSources{}));
    EXPECT_FALSE(QFileInfo::exists(SourcesFile()));
}

struct Damage {
    const char* name;
    // The field of place a's entry to change, and its new value as JSON; no
    // field: the value is the whole file.
    const char* field;
    const char* value;
};

class DamagedSources : public PictureSourcesTest, public ::testing::WithParamInterface<Damage> {
protected:
    // The file as written, one field of place a's entry changed.
    void Rewrite(const QString& field, const QByteArray& value) const {
        QJsonObject document = QJsonDocument::fromJson(test::ReadFile(SourcesFile())).object();
        QJsonObject pictures = document.value("pictures").toObject();
        QJsonObject entry = pictures.value("Picturea.bmp").toObject();
        ASSERT_FALSE(entry.isEmpty());
        entry.insert(field, QJsonDocument::fromJson("[" + value + "]").array().at(0));
        pictures.insert("Picturea.bmp", entry);
        document.insert("pictures", pictures);
        test::WriteFile(SourcesFile(), QJsonDocument(document).toJson());
    }
};

TEST_P(DamagedSources, GiveNothingForThePlace) {
    ASSERT_TRUE(WritePictureSources(folder_, sources_));
    // The way of changing the file keeps a sound entry readable.
    Rewrite("turns", "2");
    ASSERT_EQ(ReadPictureSources(folder_)[1].crop.quarterTurns, 2);

    const Damage& damage = GetParam();
    if (damage.field == nullptr) {
        test::WriteFile(SourcesFile(), damage.value);
    } else {
        Rewrite(QString::fromLatin1(damage.field), damage.value);
    }
    const PictureSources read = ReadPictureSources(folder_);
    EXPECT_TRUE(read[1].photo.isEmpty());
    if (damage.field != nullptr) {
        EXPECT_EQ(read[3].photo, sources_[3].photo) << "the other places are read";
    }
}

std::string DamageName(const ::testing::TestParamInfo<Damage>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSources,
    ::testing::Values(
        Damage{"NotJson", nullptr, "\x89PNG\r\n"}, Damage{"Empty", nullptr, ""},
        Damage{"ForeignFormat", nullptr, "{\"format\": \"anderes 1\", \"pictures\": {}}"},
        Damage{"PicturesNotAnObject", nullptr,
               "{\"format\": \"tandolo-bilder Fotos 1\", \"pictures\": 3}"},
        Damage{"RelativePhoto", "photo", "\"fotos/a.jpg\""}, Damage{"PhotoNotAText", "photo", "17"},
        Damage{"OtherPicture", "picture", "\"00\""}, Damage{"TurnsOutOfRange", "turns", "7"},
        Damage{"TurnsNegative", "turns", "-1"}, Damage{"TurnsNotWhole", "turns", "1.5"},
        Damage{"TurnsAText", "turns", "\"1\""},
        Damage{"SquareOutside", "square", "[0.9, 0.9, 0.5, 0.5]"},
        Damage{"SquareNegative", "square", "[-0.1, 0, 0.5, 0.5]"},
        Damage{"SquareWithoutSize", "square", "[0.1, 0.1, 0, 0]"},
        Damage{"SquareOfThree", "square", "[0.1, 0.1, 0.5]"},
        Damage{"SquareOfTexts", "square", "[\"0\", \"0\", \"1\", \"1\"]"}),
    DamageName);

TEST_F(PictureSourcesTest, AFileTooLargeOrNoFileAtAllGivesNothing) {
    ASSERT_TRUE(WritePictureSources(folder_, sources_));
    QByteArray written = test::ReadFile(SourcesFile());
    written.append(QByteArray(300 * 1024, ' '));
    test::WriteFile(SourcesFile(), written);
    EXPECT_TRUE(ReadPictureSources(folder_)[1].photo.isEmpty());

    ASSERT_TRUE(QFile::remove(SourcesFile()));
    ASSERT_TRUE(QDir(folder_).mkdir(PictureSourcesFileName()));
    EXPECT_TRUE(ReadPictureSources(folder_)[1].photo.isEmpty());
}

} // namespace
} // namespace tandolo
