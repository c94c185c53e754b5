// A JPEG photo's stored thumbnail serves a small preview where it is large
// enough and of the photo's shape; anything else about it sends the reader
// to the photo itself.
#include "maker/photos/ExifThumbnail.h"

#include "maker/photos/PhotoReader.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

constexpr QRgb PhotoColour = 0xFF2040C0;     // blue
constexpr QRgb ThumbnailColour = 0xFFD02020; // red

QByteArray Jpeg(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return test::Encoded(image, "jpeg");
}

void Put(QByteArray& bytes, quint32 value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// What is done to the thumbnail's record or bytes.
enum class Mangle { None, Damaged, OffsetOutside, LengthOutside };

// The photo with an Exif segment: an orientation in the first directory, a
// thumbnail in the second (big-endian, as many cameras write it).
QByteArray WithThumbnail(const QByteArray& photo, QByteArray thumbnail, int orientation,
                         Mangle mangle) {
    if (mangle == Mangle::Damaged) {
        // The entropy-coded data after the headers, garbled.
        for (qsizetype i = thumbnail.size() / 2; i < thumbnail.size() - 2; ++i) {
            thumbnail[i] = static_cast<char>(0xFF);
        }
    }
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    Put(tiff, 1, 2); // one entry: the orientation
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    Put(tiff, static_cast<quint32>(orientation), 2);
    Put(tiff, 0, 2);
    const quint32 second = static_cast<quint32>(tiff.size()) + 4;
    Put(tiff, second, 4);
    Put(tiff, 2, 2); // two entries: where the thumbnail is and how long
    const quint32 offset = second + 2 + 2 * 12 + 4;
    tiff += QByteArray("\x02\x01\0\x04\0\0\0\x01", 8);
    Put(tiff, mangle == Mangle::OffsetOutside ? offset + 100000 : offset, 4);
    tiff += QByteArray("\x02\x02\0\x04\0\0\0\x01", 8);
    Put(tiff, static_cast<quint32>(thumbnail.size()) + (mangle == Mangle::LengthOutside ? 1 : 0),
        4);
    Put(tiff, 0, 4); // no further directory
    tiff += thumbnail;
    QByteArray segment("\xFF\xE1", 2);
    Put(segment, static_cast<quint32>(tiff.size() + 8), 2);
    segment += QByteArray("Exif\0\0", 6) + tiff;
    return photo.left(2) + segment + photo.mid(2);
}

struct Case {
    const char* name;
    QSize thumbnail;
    int orientation;
    Mangle mangle;
    DecodedSide decoded;
    QRgb shown;
    QSize size; // where the thumbnail is shown
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class StoredThumbnail : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { PreparePhotoDecoding(); }
};

TEST_P(StoredThumbnail, ServesAPreviewOrLeavesItToThePhoto) {
    const Case& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("foto.jpg"));
    const QByteArray photo = Jpeg({1600, 1200}, PhotoColour);
    test::WriteFile(
        path, WithThumbnail(photo, Jpeg(c.thumbnail, ThumbnailColour), c.orientation, c.mangle));
    const PhotoRead read = ReadUpright(path, c.decoded);
    ASSERT_FALSE(read.image.isNull()) << "refused: " << static_cast<int>(read.problem.kind);
    const QColor centre = read.image.pixelColor(read.image.width() / 2, read.image.height() / 2);
    const QColor wanted(c.shown);
    EXPECT_NEAR(centre.red(), wanted.red(), 12);
    EXPECT_NEAR(centre.blue(), wanted.blue(), 12);
    const bool turned = c.orientation >= 5;
    if (c.shown == ThumbnailColour) {
        EXPECT_EQ(read.image.size(), c.size);
    } else {
        EXPECT_EQ(read.image.width() > read.image.height(), !turned) << "upright";
    }
    EXPECT_EQ(read.wholeSize.isValid() ? read.wholeSize : QSize(),
              c.shown == ThumbnailColour ? (turned ? QSize(1200, 1600) : QSize(1600, 1200))
                                         : QSize())
        << "the photo's own size where the thumbnail served";
}

constexpr DecodedSide Preview{true, 128};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredThumbnail,
    ::testing::Values(
        Case{"Preview", {160, 120}, 1, Mangle::None, Preview, ThumbnailColour, {160, 120}},
        Case{"PreviewTurned", {160, 120}, 6, Mangle::None, Preview, ThumbnailColour, {120, 160}},
        Case{"PictureFromThePhoto", {160, 120}, 1, Mangle::None, ForPicture, PhotoColour, {}},
        Case{"PaddedToAnotherShape", {160, 90}, 1, Mangle::None, Preview, PhotoColour, {}},
        Case{"TooSmall", {96, 72}, 1, Mangle::None, Preview, PhotoColour, {}},
        Case{"Damaged", {160, 120}, 1, Mangle::Damaged, Preview, PhotoColour, {}},
        Case{"OffsetOutside", {160, 120}, 1, Mangle::OffsetOutside, Preview, PhotoColour, {}},
        Case{"LengthOutside", {160, 120}, 1, Mangle::LengthOutside, Preview, PhotoColour, {}}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// Records that point anywhere, cut anywhere: no thumbnail, and no read
// outside the bytes given.
TEST(ExifThumbnail, FindsNothingInRecordsCutShort) {
    const QByteArray whole = WithThumbnail(Jpeg({64, 48}, PhotoColour),
                                           Jpeg({32, 24}, ThumbnailColour), 1, Mangle::None);
    ASSERT_FALSE(ExifThumbnail(whole).isEmpty());
    const qsizetype segmentEnd =
        4 + ((static_cast<unsigned char>(whole[4]) << 8) | static_cast<unsigned char>(whole[5]));
    for (qsizetype cut = 0; cut < segmentEnd; ++cut) {
        EXPECT_TRUE(ExifThumbnail(whole.left(cut)).isEmpty()) << "cut at " << cut;
    }
}

} // namespace
} // namespace tandolo
