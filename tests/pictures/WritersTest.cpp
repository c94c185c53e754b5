/*
 * Checks the BMP and ICO encoders by decoding their output with Qt's own readers and comparing
 * every pixel, and for BMP also the file size. Pattern builds indexed test images whose index at
 * (x, y) is (x + 3y + y²) mod the colour count, with the picture palette. The icon test adds a
 * transparency mask to each image (the left column and pixel (1, 0)), encodes all three into one
 * file and reads them back by position.
 */
#include "picturefiles/BmpWriter.h"
#include "pictures/generator/IcoWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using namespace tandolo;

// An odd width, so rows end in half a byte and need padding; no symmetry,
// so flipped rows or swapped nibbles show.
IndexedImage Pattern(int width, int height, int colours) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = PicturePalette();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Example: at x = 2, y = 3 with 16 colours, (2 + 9 + 9) % 16 gives index 4.
            image.indices.push_back(static_cast<std::uint8_t>((x + 3 * y + y * y) % colours));
        }
    }
    return image;
}

// Adds full alpha to a 0xRRGGBB value so it compares equal to a decoded QRgb pixel.
QRgb Opaque(std::uint32_t rgb) {
    return 0xFF000000 | rgb;
}

// Qt's decoders are an independent reader of our bytes.
TEST(BmpWriter, WritesPixelsThatQtReadsBackExactly) {
    const IndexedImage image = Pattern(7, 5, 16);
    const std::vector<std::uint8_t> file = EncodeBitmapFile(image);
    // Expected size: a 14-byte file header, a 40-byte info header, 16 palette entries of 4 bytes
    // (64), and 5 rows of 7 four-bit pixels, 3.5 bytes each, rounded up to the 4-byte row
    // boundary.
    EXPECT_EQ(file.size(), 14u + 40u + 64u + 4u * 5u);

    const QImage decoded = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
    ASSERT_EQ(decoded.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(decoded.pixel(x, y), Opaque(image.palette[image.At(x, y)]))
                << "at " << x << "," << y;
        }
    }
}

// Rows of 7 x 3 bytes need one byte of padding; every channel differs from
// pixel to pixel, so swapped channels or rows show.
TEST(BmpWriter, WritesTrueColourPixelsThatQtReadsBackExactly) {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            image.setPixel(x, y, qRgba(30 * x + 1, 40 * y + 2, 7 * x + 11 * y + 3, 200));
        }
    }
    const std::vector<std::uint8_t> file = EncodeTrueColourBitmapFile(image);
    // There is no palette here; each row holds 7 × 3 = 21 bytes, padded to 24.
    EXPECT_EQ(file.size(), 14u + 40u + 24u * 5u);

    const QImage decoded = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
    ASSERT_EQ(decoded.size(), QSize(7, 5));
    // The writer keeps no alpha: the 200 set above must not come back, so only the RGB bits of the
    // source are compared.
    EXPECT_FALSE(decoded.hasAlphaChannel());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(decoded.pixel(x, y), Opaque(image.pixel(x, y) & 0xFFFFFFU))
                << "at " << x << "," << y;
        }
    }
}

TEST(IcoWriter, WritesImagesAndMasksThatQtReadsBackExactly) {
    const struct {
        int size;
        int bitsPerPixel;
    } cases[] = {{9, 1}, {9, 4}, {6, 4}};
    std::vector<IconImage> icons;
    for (const auto& c : cases) {
        // 1 << bits gives 2 or 16 colours, so every index fits the depth the image is stored at.
        IndexedImage image = Pattern(c.size, c.size, 1 << c.bitsPerPixel);
        image.palette[1] = 0xFFFFFF; // the 1-bit image is black and white
        image.transparent.assign(image.indices.size(), false);
        for (int i = 0; i < c.size; ++i) {
            // Index i × size is column 0 of row i; index 1 below is pixel (1, 0) of the top row.
            image.transparent[static_cast<std::size_t>(i * c.size)] = true; // left column
        }
        image.transparent[1] = true;
        icons.push_back({image, c.bitsPerPixel});
    }
    const std::vector<std::uint8_t> file = EncodeIconFile(icons);

    QByteArray data(reinterpret_cast<const char*>(file.data()),
                    static_cast<qsizetype>(file.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    // Each directory entry is read as one image, in the order the icons were passed to the writer.
    ASSERT_EQ(reader.imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
        const IndexedImage& image = icons[static_cast<std::size_t>(i)].image;
        ASSERT_EQ(decoded.size(), QSize(image.width, image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const QRgb pixel = decoded.pixel(x, y);
                // Masked pixels must decode with alpha 0; their colour is not compared.
                if (image.IsTransparent(x, y)) {
                    EXPECT_EQ(qAlpha(pixel), 0) << "at " << x << "," << y;
                } else {
                    EXPECT_EQ(pixel, Opaque(image.palette[image.At(x, y)]))
                        << "at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
