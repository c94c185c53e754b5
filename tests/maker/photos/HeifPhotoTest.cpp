// A HEIF photo decoded whole is read from the codec's luma and chroma planes
// and reduced before it becomes RGB, so no RGB copy of the whole photo is
// made. Its colours must be those libheif's own conversion gives, whatever
// the layout, matrix, range and depth the encoder chose; and where a decoded
// image names its matrix and range, they must turn into the right colours.
#include "maker/photos/HeifPhoto.h"

#include "maker/photos/PixelReduction.h"
#include "support/HeifFiles.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace tandolo {
namespace {

constexpr int ShortSide = 80;

// libheif's own 8-bit RGB of the photo, reduced as the maker reduces RGB.
QImage LibheifReduced(const QByteArray& bytes) {
    heif_context* context = heif_context_alloc();
    EXPECT_EQ(heif_context_read_from_memory_without_copy(context, bytes.constData(),
                                                         static_cast<size_t>(bytes.size()), nullptr)
                  .code,
              heif_error_Ok);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    EXPECT_EQ(
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options)
            .code,
        heif_error_Ok);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const QSize size(heif_image_get_width(image, heif_channel_interleaved),
                     heif_image_get_height(image, heif_channel_interleaved));
    QImage reduced = ReduceInterleaved(pixels, stride, size, false, ShortSide);
    heif_image_release(image);
    heif_decoding_options_free(options);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return reduced;
}

int LargestDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

TEST(HeifPhoto, ReadsLumaAndChromaIntoTheColoursLibheifGives) {
    struct Case {
        const char* name;
        const char* chroma;
        int matrix;
        bool fullRange;
        int bits;
        bool av1;
    };
    const Case cases[] = {
        {"4:2:0, BT.601, full range", "420", 6, true, 8, false},
        {"4:2:0, BT.709, limited range", "420", 1, false, 8, false},
        {"4:2:2, BT.2020", "422", 9, true, 8, false},
        {"4:4:4, BT.601, limited range", "444", 6, false, 8, false},
        {"4:2:0, the encoder's description", "420", -1, true, 8, false},
        {"4:2:0, 10 bits, BT.709, limited range", "420", 1, false, 10, false},
        {"AVIF", nullptr, -1, true, 8, true},
        {"AVIF, BT.709, limited range", nullptr, 1, false, 8, true},
        {"AVIF, BT.2020", nullptr, 9, true, 8, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeifFile file{test::Scene({480, 360}), 1, QImage(), 0, c.av1};
        file.chroma = c.chroma;
        file.matrix = c.matrix;
        file.fullRange = c.fullRange;
        file.bits = c.bits;
        const QByteArray bytes = test::HeifEncoded(file);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("foto.heic"));
        test::WriteFile(path, bytes);

        QFile photo(path);
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        const HeifPhoto read = ReadHeifPhoto(photo, ShortSide, ShortSide, 1'000'000);
        ASSERT_EQ(read.outcome, HeifOutcome::Decoded);
        const QImage expected = LibheifReduced(bytes);
        ASSERT_EQ(read.image.size(), expected.size());
        int largest = 0;
        QPoint where;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const int difference =
                    LargestDifference(read.image.pixel(x, y), expected.pixel(x, y));
                if (difference > largest) {
                    largest = difference;
                    where = {x, y};
                }
            }
        }
        EXPECT_LE(largest, 3) << "at " << where.x() << "," << where.y();
    }
}

// Red, green, blue, white and grey as the standards' formulas store them.
TEST(HeifPhoto, TurnsLumaAndChromaIntoRgbByTheirMatrixAndRange) {
    struct Case {
        const char* name;
        int matrix;
        bool fullRange;
        int bits;
        unsigned luma, blue, red; // the samples
        QRgb colour;              // what they show
    };
    const Case cases[] = {
        {"BT.709 limited, red", 1, false, 8, 63, 102, 240, qRgb(255, 0, 0)},
        {"BT.709 limited, white", 1, false, 8, 235, 128, 128, qRgb(255, 255, 255)},
        {"BT.601 limited, red", 6, false, 8, 81, 90, 240, qRgb(255, 0, 0)},
        {"BT.601 full, green", 6, true, 8, 150, 44, 21, qRgb(0, 255, 0)},
        {"unspecified as BT.601, blue", 2, true, 8, 29, 255, 107, qRgb(0, 0, 255)},
        {"BT.2020 full, blue", 9, true, 8, 15, 255, 118, qRgb(0, 0, 255)},
        {"10 bits, BT.709 limited, red", 1, false, 10, 250, 409, 960, qRgb(255, 0, 0)},
        {"10 bits full, mid grey", 6, true, 10, 512, 512, 512, qRgb(128, 128, 128)},
        {"identity: green, blue, red", 0, true, 8, 200, 30, 100, qRgb(100, 200, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 x 8 luma and 4 x 4 chroma samples, reduced to 2 x 2.
        const bool deep = c.bits > 8;
        const int sampleBytes = deep ? 2 : 1;
        const auto plane = [&](int side, unsigned value) {
            QByteArray bytes(side * side * sampleBytes, '\0');
            for (int i = 0; i < side * side; ++i) {
                if (deep) {
                    const auto sample = static_cast<std::uint16_t>(value);
                    std::memcpy(bytes.data() + 2 * i, &sample, 2);
                } else {
                    bytes[i] = static_cast<char>(value);
                }
            }
            return bytes;
        };
        const QByteArray luma = plane(8, c.luma);
        const QByteArray blue = plane(4, c.blue);
        const QByteArray red = plane(4, c.red);
        YCbCrPlanes planes;
        planes.luma = reinterpret_cast<const std::uint8_t*>(luma.constData());
        planes.lumaStride = 8 * sampleBytes;
        planes.blue = reinterpret_cast<const std::uint8_t*>(blue.constData());
        planes.blueStride = 4 * sampleBytes;
        planes.red = reinterpret_cast<const std::uint8_t*>(red.constData());
        planes.redStride = 4 * sampleBytes;
        planes.size = {8, 8};
        planes.chromaShiftX = 1;
        planes.chromaShiftY = 1;
        planes.storageBits = deep ? 16 : 8;
        planes.bits = c.bits;
        planes.matrix = c.matrix;
        planes.fullRange = c.fullRange;
        ASSERT_TRUE(KnowsMatrix(c.matrix));
        const QImage reduced = ReduceYCbCr(planes, 2);
        ASSERT_EQ(reduced.size(), QSize(2, 2));
        for (const QPoint& p : {QPoint(0, 0), QPoint(1, 1)}) {
            EXPECT_LE(LargestDifference(reduced.pixel(p), c.colour), 2)
                << std::hex << reduced.pixel(p) << " instead of " << c.colour;
        }
    }
    EXPECT_FALSE(KnowsMatrix(8)) << "YCgCo is left to libheif";
}

} // namespace
} // namespace tandolo
