// What the reader sends back: the head and the pixels sent apart are the
// same bytes as the answer in one piece, rows with padding or not, and the
// maker reads the image back as it was.
#include "maker/reader/PhotoTransfer.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

struct Sent {
    const char* name;
    QSize size;
    QImage::Format format;
    PhotoUse use;
};

class PhotoTransfer : public ::testing::TestWithParam<Sent> {};

TEST_P(PhotoTransfer, SentApartIsTheAnswerInOnePiece) {
    const Sent c = GetParam();
    QImage image(c.size, c.format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
        }
    }
    const ReaderAnswer answer{image, QString(), QStringLiteral("Hinweis")};
    const QByteArray whole = EncodeReadPhoto(answer);
    const QByteArrayView pixels = ReadPhotoPixels(image);
    EXPECT_EQ(EncodeReadPhotoHead(answer) + pixels.toByteArray(), whole);

    const std::optional<ReaderAnswer> read = DecodeReadPhoto(whole, c.use);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->image, image);
    EXPECT_EQ(read->note, QStringLiteral("Hinweis"));
}

INSTANTIATE_TEST_SUITE_P(
    Images, PhotoTransfer,
    ::testing::Values(Sent{"picture", {80, 80}, QImage::Format_RGB888, PhotoUse::Picture},
                      // 243 bytes a row, 244 held: the rows are not one after the other.
                      Sent{"padded", {81, 7}, QImage::Format_RGB888, PhotoUse::Cutting},
                      Sent{"working_copy", {1600, 3}, QImage::Format_RGB32, PhotoUse::Cutting},
                      Sent{"deep", {5, 5}, QImage::Format_RGBA64, PhotoUse::Preview}),
    [](const ::testing::TestParamInfo<Sent>& param) { return std::string(param.param.name); });

TEST(PhotoTransferProblem, IsSentWithoutPixels) {
    const ReaderAnswer refused{QImage(), QStringLiteral("„a.jpg“ ist beschädigt.")};
    EXPECT_TRUE(ReadPhotoPixels(refused.image).isEmpty());
    EXPECT_EQ(EncodeReadPhotoHead(refused), EncodeReadPhoto(refused));
    const std::optional<ReaderAnswer> read = DecodeReadPhoto(EncodeReadPhoto(refused), {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->problem, refused.problem);
}

} // namespace
} // namespace tandolo
