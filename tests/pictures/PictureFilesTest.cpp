/*
 * Each of the picture files must carry the headers the game's CheckBitmap reads, with exact sizes
 * and nothing after the pixels, and must also load in Qt at 80 × 80. The file list comes from
 * PictureFileNames, and the first name in it is taken to be the back. Each parameterised test gets
 * one name, and the set tests walk them all.
 */
#include "picturefiles/BitmapCheck.h"
#include "pictures/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <span>
#include <string>

namespace {

using namespace tandolo::test;

constexpr int PictureSize = 80;
// The ground colour is opaque, matching the alpha of RGB32 pixels.
constexpr QRgb GroundColour = 0xFF800000;

QString PicturePath(const QString& name) {
    return QDir(PicturesDir()).filePath(name);
}

QImage LoadPicture(const QString& name) {
    QImageReader reader(PicturePath(name));
    // Converting to RGB32 makes every pixel opaque ARGB, so pixels compare directly with
    // GroundColour and with each other whatever the stored palette.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Plain strings make readable test names.
std::vector<std::string> PictureFileNameStrings() {
    std::vector<std::string> names;
    for (const QString& name : PictureFileNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

class PictureFile : public testing::TestWithParam<std::string> {
protected:
    QString Path() const { return PicturePath(QString::fromStdString(GetParam())); }
};

// The game's own check reads the headers; the set is held to more than it
// asks of other files: exact stored sizes and no byte beyond the rows.
TEST_P(PictureFile, HasThe4BitHeadersTheGameReads) {
    const std::vector<std::uint8_t> bytes = ReadBytes(Path());
    const tandolo::BitmapCheckResult result = tandolo::CheckBitmap(std::as_bytes(std::span(bytes)));
    ASSERT_TRUE(result.Ok()) << result.problem;
    const tandolo::BitmapHeader& header = result.header;
    EXPECT_EQ(header.fileSize, bytes.size());
    EXPECT_EQ(header.headerSize, 40u);
    EXPECT_EQ(header.width, PictureSize);
    EXPECT_EQ(header.height, PictureSize) << "rows are stored bottom-up";
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 4);
    EXPECT_EQ(header.compression, 0u) << "uncompressed";
    EXPECT_LE(header.paletteEntries, 16u);
    // The pixels follow the headers and the palette directly; with 16 entries that is 118.
    EXPECT_EQ(header.pixelOffset, 14u + 40u + 4u * header.paletteEntries);
    // 80 pixels at 4 bits are 320 bits, 40 bytes, already a multiple of 4, so there is no padding.
    // The pixel data are 40 × 80 = 3200 bytes.
    EXPECT_EQ(header.rowStride, 40u);
    EXPECT_EQ(header.pixelDataSize, 40u * PictureSize);
    EXPECT_EQ(header.imageSize, header.pixelDataSize);
    // The file ends exactly where the rows end.
    EXPECT_EQ(header.pixelOffset + header.pixelDataSize, bytes.size());
}

TEST_P(PictureFile, LoadsWithQtAt80By80) {
    QImageReader reader(Path());
    EXPECT_EQ(reader.format(), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(PictureSize, PictureSize));
}

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureFile, testing::ValuesIn(PictureFileNameStrings()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             // The part before the first dot becomes the test name, since gtest
                             // allows no dot in it.
                             return param.param.substr(0, param.param.find('.'));
                         });

TEST(PictureSet, MotifsStandOnTheDarkRedGroundAndTheBackDoesNot) {
    const std::vector<QString> names = PictureFileNames();
    for (const QString& name : names) {
        const QImage image = LoadPicture(name);
        ASSERT_EQ(image.size(), QSize(PictureSize, PictureSize)) << name.toStdString();
        // The first name is taken as the back, the one picture whose corners must not show the
        // ground.
        const bool isBack = name == names.front();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(PictureSize - 1, 0), QPoint(0, PictureSize - 1),
              QPoint(PictureSize - 1, PictureSize - 1)}) {
            const bool onGround = image.pixel(corner) == GroundColour;
            EXPECT_EQ(onGround, !isBack)
                << name.toStdString() << " corner " << corner.x() << "," << corner.y();
        }
    }
}

// Two motifs that share most of their pixels would be hard to tell apart in
// a game; a quarter of the tile is far more than small changes of detail.
TEST(PictureSet, EveryTwoPicturesDifferInAQuarterOfTheirPixels) {
    constexpr double LeastDifferentShare = 0.25;
    const std::vector<QString> names = PictureFileNames();
    std::vector<QImage> images;
    for (const QString& name : names) {
        images.push_back(LoadPicture(name));
        ASSERT_EQ(images.back().size(), QSize(PictureSize, PictureSize)) << name.toStdString();
    }
    for (std::size_t a = 0; a < images.size(); ++a) {
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            int different = 0;
            for (int y = 0; y < PictureSize; ++y) {
                for (int x = 0; x < PictureSize; ++x) {
                    different += images[a].pixel(x, y) != images[b].pixel(x, y) ? 1 : 0;
                }
            }
            // 0.25 of 6400 pixels is 1600. Each pair is compared once, b > a, so 27 pictures make
            // 351 pairs.
            const double share = different / double(PictureSize * PictureSize);
            EXPECT_GE(share, LeastDifferentShare)
                << names[a].toStdString() << " and " << names[b].toStdString();
        }
    }
}

} // namespace
