/*
 * The icon file is checked with offsets read by hand, not through a library. Its 6-byte header is
 * followed by three 16-byte directory entries, and each entry's image is decoded pixel by pixel
 * through its palette and AND mask. The colours, the transparent corner and two sample pixels are
 * then compared with what each size should show. A second test reads the file with Qt's icon
 * reader. A third checks the PNG sizes for transparency around the edge and white in the middle.
 */
#include "pictures/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace tandolo::test;

constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Cyan = 0x00FFFF;
constexpr QRgb Grey = 0x808080;

// Rows are padded to 32 bits. 32 pixels at 4 bits give 16 bytes. 16 pixels at 1 bit give (16 + 31)
// / 32 × 4 = 4 bytes.
std::uint32_t Stride(int width, int bitsPerPixel) {
    return static_cast<std::uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
}

// One image of the .ico file, read with our own offsets rather than a library.
struct IconEntry {
    int size = 0;
    int bitsPerPixel = 0;
    std::set<QRgb> opaqueColours;
    bool cornerTransparent = false;
    QRgb centre = 0;
    QRgb titleBar = 0;
};

// Checks the directory entry at entryAt and the info header it points to, then decodes the colour
// rows and the mask that follow the palette.
IconEntry ReadEntry(const std::vector<std::uint8_t>& file, std::size_t entryAt, int size,
                    int bitsPerPixel) {
    const std::uint32_t colours = 1u << bitsPerPixel;
    const std::uint32_t dataSize = U32At(file, entryAt + 8);
    const std::uint32_t at = U32At(file, entryAt + 12);
    EXPECT_EQ(file.at(entryAt), size);
    EXPECT_EQ(file.at(entryAt + 1), size);
    EXPECT_EQ(file.at(entryAt + 2), colours);
    EXPECT_EQ(U16At(file, entryAt + 4), 1) << "planes";
    EXPECT_EQ(U16At(file, entryAt + 6), bitsPerPixel);

    const auto height = static_cast<std::uint32_t>(size);
    const std::uint32_t colourRows = Stride(size, bitsPerPixel) * height;
    const std::uint32_t maskRows = Stride(size, 1) * height;
    // Info header, palette, colour rows and mask rows, with no extra bytes. For 32 × 32 at 4 bits:
    // 40 + 64 + 16 × 32 + 4 × 32 = 744.
    EXPECT_EQ(dataSize, 40 + 4 * colours + colourRows + maskRows);
    EXPECT_LE(std::size_t{at} + dataSize, file.size());
    EXPECT_EQ(U32At(file, at), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(U32At(file, at + 4), height);
    // An icon image records twice its height, because its colour rows and its mask rows share one
    // bitmap.
    EXPECT_EQ(U32At(file, at + 8), 2 * height) << "colour rows and mask rows";
    EXPECT_EQ(U16At(file, at + 12), 1) << "planes";
    EXPECT_EQ(U16At(file, at + 14), bitsPerPixel);
    EXPECT_EQ(U32At(file, at + 16), 0u) << "uncompressed";

    IconEntry entry{size, bitsPerPixel, {}, false, 0, 0};
    const std::uint32_t palette = at + 40;
    const std::uint32_t colourStart = palette + 4 * colours;
    const std::uint32_t maskStart = colourStart + colourRows;
    for (int y = 0; y < size; ++y) {
        // Row 0 in the file is the bottom row, so y is turned around.
        const auto row = static_cast<std::uint32_t>(size - 1 - y); // stored bottom-up
        for (int x = 0; x < size; ++x) {
            const auto bit = static_cast<std::uint32_t>(x);
            const bool transparent =
                (file.at(maskStart + row * Stride(size, 1) + bit / 8) >> (7 - bit % 8)) & 1;
            const std::uint32_t first = bit * static_cast<std::uint32_t>(bitsPerPixel);
            const std::uint8_t byte =
                file.at(colourStart + row * Stride(size, bitsPerPixel) + first / 8);
            // The index is shifted down from the high end of its byte. At 4 bits, x = 3 gives
            // first = 12, byte 1, and a shift of 0, so it is the low nibble.
            const std::uint32_t index =
                (byte >> (8 - static_cast<std::uint32_t>(bitsPerPixel) - first % 8)) &
                (colours - 1);
            // Palette entries are 4 bytes; the top byte is dropped so the value compares with the
            // 24-bit constants.
            const QRgb colour = U32At(file, palette + 4 * index) & 0xFFFFFF;
            if (x == 0 && y == 0) {
                entry.cornerTransparent = transparent;
            }
            if (x == size / 2 && y == size * 9 / 16) {
                // 0xFF000000 can't equal any 24-bit palette colour, so a transparent sample fails
                // the comparison instead of passing as black.
                entry.centre = transparent ? 0xFF000000 : colour;
            }
            // For 32 pixels this samples (16, 7), and for 16 pixels (8, 3); the centre sample is
            // (16, 18) and (8, 9).
            if (x == size / 2 && y == size * 7 / 32) {
                entry.titleBar = transparent ? 0xFF000000 : colour;
            }
            if (!transparent) {
                entry.opaqueColours.insert(colour);
            }
        }
    }
    return entry;
}

TEST(IconFile, HoldsThe2ColourAnd16ColourImages) {
    const std::vector<std::uint8_t> file = ReadBytes(QDir(IconsDir()).filePath("tandolo.ico"));
    // The 6-byte header and three 16-byte entries must fit before anything is read.
    ASSERT_GE(file.size(), 6u + 3u * 16u);
    EXPECT_EQ(U16At(file, 0), 0);
    EXPECT_EQ(U16At(file, 2), 1) << "type: icon";
    ASSERT_EQ(U16At(file, 4), 3) << "image count";

    const struct {
        int size;
        int bitsPerPixel;
        std::set<QRgb> colours;
        QRgb titleBar;
    } expected[] = {
        {32, 1, {Black, White}, Black},
        {32, 4, {Black, White, Cyan, Grey}, Cyan},
        {16, 4, {Black, White, Cyan, Grey}, Cyan},
    };
    std::uint32_t nextImage = 6 + 3 * 16;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::size_t entryAt = 6 + 16 * i;
        EXPECT_EQ(U32At(file, entryAt + 12), nextImage) << "images follow each other";
        nextImage += U32At(file, entryAt + 8);
        const IconEntry entry =
            ReadEntry(file, entryAt, expected[i].size, expected[i].bitsPerPixel);
        EXPECT_EQ(entry.opaqueColours, expected[i].colours);
        EXPECT_TRUE(entry.cornerTransparent);
        EXPECT_EQ(entry.centre, White) << "the window's face";
        EXPECT_EQ(entry.titleBar, expected[i].titleBar) << "the title bar is at the top";
    }
    EXPECT_EQ(nextImage, file.size());
}

TEST(IconFile, ReadsBackWithQtsIconReader) {
    QImageReader reader(QDir(IconsDir()).filePath("tandolo.ico"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), 3);
    const QSize sizes[] = {{32, 32}, {32, 32}, {16, 16}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), sizes[i]) << "image " << i;
    }
}

// Each PNG must have alpha, with a fully transparent corner and opaque white at the same centre
// point the .ico uses.
TEST(IconPngs, AreSquareTransparentAroundAndWhiteInTheMiddle) {
    for (const int size : IconPngSizes) {
        SCOPED_TRACE(size);
        const QImage image(QDir(IconsDir()).filePath(QStringLiteral("tandolo-%1.png").arg(size)));
        ASSERT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(image.pixel(size / 2, size * 9 / 16), 0xFFFFFFFF);
    }
}

} // namespace
