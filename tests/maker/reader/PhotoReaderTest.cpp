// The photo reader process: whatever a decoder does in it, crash, hang, eat
// memory, try to reach out or answer nonsense, the maker refuses that photo
// and goes on. Run with a reader that misbehaves on purpose in the bounds
// the real one sets itself.
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/picker/PhotoThumbnails.h"
#include "maker/picture/PhotoConversion.h"
#include "support/PhotoFiles.h"
#include "support/WindowTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

using namespace std::chrono_literals;

struct Misbehaviour {
    const char* word;
    // The problem the maker gives; "" for the refusal of a reader that failed.
    const char* problem;
};

class PhotoReaderFault : public ::testing::TestWithParam<Misbehaviour> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        PreparePhotoDecoding();
        qputenv("TANDOLO_FOTOLESER", TANDOLO_TEST_FAULTY_READER);
        SetPhotoReaderDeadline(3s);
    }
    void TearDown() override {
        qunsetenv("TANDOLO_FOTOLESER");
        SetPhotoReaderDeadline(60s);
    }
    QTemporaryDir dir_;
};

TEST_P(PhotoReaderFault, CostsThePhotoAndNothingElse) {
    const Misbehaviour c = GetParam();
    const QString photo = QDir(dir_.path()).filePath(QStringLiteral("foto.jpg"));
    test::WriteFile(photo, QByteArray(c.word) + '\n');
    const QString expected = *c.problem == '\0'
                                 ? QStringLiteral("„foto.jpg“ ließ sich nicht lesen.")
                                 : QString::fromUtf8(c.problem);
    test::StderrCapture stderrCapture;
    const ConvertedPhoto converted = ConvertPhoto(photo);
    EXPECT_EQ(converted.problem, expected);
    EXPECT_TRUE(converted.picture.isNull());
    const UprightPhoto working = ReadWorkingPhoto(photo);
    EXPECT_EQ(working.problem, expected);
    EXPECT_TRUE(working.image.isNull());
    // The picker's thumbnails too.
    const Thumbnail thumbnail = ReadThumbnail(photo, PreviewPhotoSide);
    EXPECT_EQ(thumbnail.problem, expected);
    EXPECT_TRUE(thumbnail.image.isNull());
    EXPECT_EQ(stderrCapture.Text(), "");

    // And the next photo is read as ever.
    test::WriteFile(photo, "gut\n");
    const ConvertedPhoto good = ConvertPhoto(photo);
    EXPECT_EQ(good.problem, QString());
    EXPECT_EQ(good.picture.size(), QSize(80, 80));
}

// A HEIF photo whose thumbnail gives other pixels with the reader's memory
// filled otherwise, while the photo itself reads the same every time: the
// picture is cut from the photo, as the crop editor reads it.
TEST_F(PhotoReaderFault, CutsThePictureFromThePhotoWhereOnlyItsThumbnailIsDamaged) {
    const QString photo = QDir(dir_.path()).filePath(QStringLiteral("foto.heic"));
    test::WriteFile(photo, QByteArray("\0\0\0\x10"
                                      "ftypheic\0\0\0\0",
                                      16) +
                               "vorschauloecher\n");
    const ConvertedPhoto converted = ConvertPhoto(photo);
    EXPECT_EQ(converted.problem, QString());
    ASSERT_EQ(converted.picture.size(), QSize(80, 80));
    EXPECT_EQ(converted.picture.pixel(40, 40), QColor(Qt::darkBlue).rgb());
    const UprightPhoto working = ReadWorkingPhoto(photo);
    EXPECT_EQ(working.problem, QString());
    EXPECT_EQ(working.image.size(), QSize(400, 300));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PhotoReaderFault,
    ::testing::Values(Misbehaviour{"absturz", ""}, Misbehaviour{"haengen", ""},
                      Misbehaviour{"rechnen", ""}, Misbehaviour{"speicher", ""},
                      Misbehaviour{"muell", ""}, Misbehaviour{"falschegroesse", ""},
                      // The reader's own bounds: it may open nothing.
                      Misbehaviour{"oeffnen", "verweigert"}, Misbehaviour{"netz", "verweigert"},
                      Misbehaviour{"starten", "verweigert"}, Misbehaviour{"teilen", "verweigert"}),
    [](const ::testing::TestParamInfo<Misbehaviour>& param) {
        return std::string(param.param.word);
    });

TEST(PhotoReaderProgram, IsFoundBesideTheProgram) {
    qunsetenv("TANDOLO_FOTOLESER");
    const QString program = PhotoReaderProgram();
    EXPECT_TRUE(program.endsWith(QStringLiteral("/tandolo-fotoleser"))) << program.toStdString();
}

} // namespace
} // namespace tandolo
