// From a file's bytes to the picture a field keeps: run-length streams drawn
// as the check reads them, big pictures cut to what a field shows, the image
// format the header names, and the files the fuzzer found.
#include "picturefiles/BitmapDecoder.h"

#include "fuzz/DecodeProperties.h"
#include "picturefiles/BitmapCheck.h"
#include "support/RawBitmap.h"
#include "support/WindowTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace tandolo {
namespace {

using test::RawBitmap;

// Wraps the built file's bytes in the QByteArray that DecodeBitmap takes; the size is cast because
// qsizetype is signed.
QByteArray Bytes(const std::vector<std::byte>& file) {
    return QByteArray(reinterpret_cast<const char*>(file.data()),
                      static_cast<qsizetype>(file.size()));
}

// Palette entry i of the run-length pictures.
QRgb Colour(int index) {
    // Each of the 16 indices gets its own colour: red rises by 16 per index and green falls by 16,
    // so index 3 is (48, 207, 159).
    return qRgb(index * 16, 255 - index * 16, (index * 53) % 256);
}

// Rows from the top, one palette index (a hexadecimal digit) per pixel.
struct Drawing {
    const char* name;
    // A value of 8 selects run-length compression 1; any other value selects compression 2, the
    // 4-bit form.
    std::uint16_t bitCount;
    // These are the run-length bytes as the file stores them, starting with the bottom row as BMP
    // lays rows out, while rows lists the expected picture from the top.
    std::vector<int> stream;
    std::vector<const char*> rows;
};

// Names the row in gtest output instead of printing the struct's bytes.
void PrintTo(const Drawing& row, std::ostream* out) {
    *out << row.name;
}

class RunLengthDrawing : public ::testing::TestWithParam<Drawing> {};

TEST_P(RunLengthDrawing, DrawsWhatTheCheckRead) {
    const Drawing& row = GetParam();
    RawBitmap raw;
    // The width comes from the length of the first expected row and the height from the number of
    // rows.
    raw.width = static_cast<std::int32_t>(std::string(row.rows.front()).size());
    raw.height = static_cast<std::int32_t>(row.rows.size());
    raw.bitCount = row.bitCount;
    raw.compression = row.bitCount == 8 ? 1 : 2;
    // All 16 palette entries are written whatever the bit depth, with the alpha byte masked off
    // because a palette entry holds only RGB.
    for (int i = 0; i < 16; ++i) {
        raw.palette.push_back(Colour(i) & 0xFFFFFFU);
    }
    for (const int b : row.stream) {
        raw.pixels.push_back(static_cast<std::byte>(b));
    }
    const BitmapFile file = DecodeBitmap(Bytes(test::BuildBitmap(raw)));
    ASSERT_FALSE(file.image.isNull()) << file.problem.toStdString();
    ASSERT_EQ(file.image.size(), QSize(raw.width, raw.height));
    for (int y = 0; y < raw.height; ++y) {
        for (int x = 0; x < raw.width; ++x) {
            // One hexadecimal digit of the expected row gives the palette index; rows are indexed
            // from the top, as QImage::pixel counts y.
            const int index =
                std::stoi(std::string(1, row.rows[static_cast<std::size_t>(y)][x]), nullptr, 16);
            EXPECT_EQ(file.image.pixel(x, y), Colour(index)) << x << "," << y;
        }
    }
}

// Bytes follow the BMP run-length rules: a non-zero count repeats the next byte, 0 0 ends a line,
// 0 1 ends the picture, 0 2 jumps by the next two bytes, and 0 n with n of 3 or more copies n
// literal pixels padded to an even byte count. In the first drawing, 0 3 1 2 3 0 copies 1 2 3 plus
// a pad byte and 1 4 adds a 4, giving bottom row 1234; after 0 0, 2 5 draws 55, 0 2 1 0 skips x=2,
// and 1 6 sets x=3, so the top row reads 5506.
const Drawing drawings[] = {
    {"EightBitRunsLiteralsAndJumps",
     8,
     {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 2, 5, 0, 2, 1, 0, 1, 6, 0, 1},
     {"5506", "1234"}},
    {"FourBitRunsAlternateTwoColours", 4, {5, 0x9A, 0, 1}, {"9a9a9"}},
    {"FourBitLiteralsWithAndWithoutPadding",
     4,
     {0, 5, 0x12, 0x34, 0x50, 0, 3, 0x67, 0, 0, 0, 7, 0x12, 0x34, 0x56, 0x70, 1, 0x80, 0, 1},
     {"12345678", "12345676"}},
    {"LeftOutPixelsTakeColourZero", 8, {0, 2, 1, 1, 2, 7}, {"0000", "0770", "0000"}},
    {"JumpToTheRightEdgeThenOn", 8, {3, 4, 0, 2, 1, 0, 0, 0, 1, 5}, {"5000", "4440"}},
};

INSTANTIATE_TEST_SUITE_P(Streams, RunLengthDrawing, ::testing::ValuesIn(drawings),
                         [](const ::testing::TestParamInfo<Drawing>& row) {
                             return std::string(row.param.name);
                         });

// Pixel data that differs from pixel to pixel and row to row.
std::vector<std::byte> Pattern(const RawBitmap& raw) {
    // Rows are padded to a multiple of four bytes, so 85 pixels at 8 bits give (680 + 31) / 32 * 4
    // = 88 bytes.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(raw.width) * raw.bitCount + 31U) / 32U * 4U;
    // A negative height marks a top-down picture, so its magnitude gives the row count.
    const std::size_t rows = static_cast<std::size_t>(raw.height < 0 ? -raw.height : raw.height);
    std::vector<std::byte> pixels(rowBytes * rows);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Each byte adds 7 per position and 13 per row, wrapped to one byte, so neighbouring
        // pixels and rows differ.
        pixels[i] = static_cast<std::byte>((i * 7 + i / rowBytes * 13) & 0xFFU);
    }
    return pixels;
}

struct Cut {
    const char* name;
    RawBitmap raw;
    // Each side is the picture's side capped at 84, so 85 x 30 keeps 84 x 30 and 80 x 80 keeps all
    // of it.
    QSize kept;
};

void PrintTo(const Cut& row, std::ostream* out) {
    *out << row.name;
}

class Cuts : public ::testing::TestWithParam<Cut> {};

TEST_P(Cuts, KeepTheTopLeftAFieldShowsAsTheToolkitDecodesIt) {
    RawBitmap raw = GetParam().raw;
    // Only uncompressed pictures get the generated pattern; the others keep whatever pixel bytes
    // their row gives.
    if (raw.compression == 0) {
        raw.pixels = Pattern(raw);
    }
    const QByteArray bytes = Bytes(test::BuildBitmap(raw));
    const BitmapFile file = DecodeBitmap(bytes);
    ASSERT_FALSE(file.image.isNull()) << file.problem.toStdString();
    EXPECT_EQ(file.image.size(), GetParam().kept);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt's own BMP reader decodes the whole file, and its top-left corner, converted to the
    // decoder's format, must match the decoder's picture pixel for pixel.
    QImageReader plain(&buffer, "bmp");
    const QImage whole = plain.read();
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(file.image,
              whole.copy(QRect(QPoint(), GetParam().kept)).convertToFormat(file.image.format()));
}

// The top-down photo must keep the same corner as the bottom-up one, because the reference crop
// comes from Qt's upright decoding.
const Cut cuts[] = {
    {"FieldSized", {.width = 80, .height = 80, .bitCount = 4}, {80, 80}},
    {"Photo", {.width = 640, .height = 480, .bitCount = 24}, {84, 84}},
    {"PhotoTopDown", {.width = 640, .height = -480, .bitCount = 24}, {84, 84}},
    {"Wide", {.width = 85, .height = 30, .bitCount = 8}, {84, 30}},
    {"Tall", {.width = 30, .height = 200, .bitCount = 1}, {30, 84}},
    {"LargestBitFields", {.width = 640, .height = 480, .bitCount = 32, .compression = 3}, {84, 84}},
    // A short stream for a big picture: once, every field kept all of it.
    {"RunLength640x480",
     {.width = 640,
      .height = 480,
      .bitCount = 8,
      .compression = 1,
      .pixels = {std::byte{255}, std::byte{3}, std::byte{0}, std::byte{1}}},
     {84, 84}},
};

INSTANTIATE_TEST_SUITE_P(Pictures, Cuts, ::testing::ValuesIn(cuts),
                         [](const ::testing::TestParamInfo<Cut>& row) {
                             return std::string(row.param.name);
                         });

// Whether the decoder gives an alpha channel is read from the header, so
// the check knows the format before decoding.
TEST(BitmapDecoder, GivesAnAlphaChannelExactlyWhenTheHeaderSaysSo) {
    // Alpha is expected only for 16- or 32-bit bit fields with a non-zero alpha mask, or for plain
    // 32-bit rows whose mask is the top byte; a low-byte mask, 24-bit or palette rows, and the
    // Windows 3.x case give none.
    const struct {
        const char* name;
        RawBitmap raw;
        bool alpha;
    } cases[] = {
        {"bit fields with alpha",
         {.bitCount = 32, .compression = 3, .headerSize = 124, .alphaMask = 0xFF000000U},
         true},
        {"16-bit fields with alpha",
         {.bitCount = 16, .compression = 3, .headerSize = 108, .alphaMask = 0x8000U},
         true},
        {"32-bit rows, alpha in the top byte",
         {.bitCount = 32, .headerSize = 124, .alphaMask = 0xFF000000U},
         true},
        {"32-bit rows, alpha elsewhere",
         {.bitCount = 32, .headerSize = 124, .alphaMask = 0xFFU},
         false},
        {"24-bit rows with an alpha mask",
         {.bitCount = 24, .headerSize = 108, .alphaMask = 0xFF000000U},
         false},
        {"bit fields without alpha", {.bitCount = 32, .compression = 3, .headerSize = 124}, false},
        {"Windows 3.x bit fields", {.bitCount = 32, .compression = 3}, false},
        {"palette with an alpha mask",
         {.bitCount = 8, .headerSize = 124, .alphaMask = 0xFF000000U},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> file = test::BuildBitmap(c.raw);
        const BitmapCheckResult check = CheckBitmap(std::span(file));
        // The check must accept every case, including palette and 24-bit files that carry an alpha
        // mask.
        ASSERT_TRUE(check.Ok()) << check.problem;
        EXPECT_EQ(check.header.HasAlpha(), c.alpha);
        const BitmapFile decoded = DecodeBitmap(Bytes(file));
        ASSERT_FALSE(decoded.image.isNull()) << decoded.problem.toStdString();
        EXPECT_EQ(decoded.image.format(),
                  c.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
}

// A palette longer than the pixels' bits reach is shown as its first
// entries, with nothing said, however often the file is read.
TEST(BitmapDecoder, ReadsAPaletteLongerThanTheBitDepthQuietly) {
    // There are two 1-bit and two 4-bit files, each with a palette longer than its 2 or 16
    // reachable entries; the case {1, 3} is just one entry over.
    const struct {
        std::uint16_t bitCount;
        std::uint32_t colours;
    } cases[] = {{1, 256}, {1, 3}, {4, 256}, {4, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + " bits, " + std::to_string(c.colours) +
                     " colours");
        RawBitmap raw{.width = 16, .height = 2, .bitCount = c.bitCount, .coloursUsed = c.colours};
        for (std::uint32_t i = 0; i < c.colours; ++i) {
            // Entries beyond 16 repeat the colours, so entry i shows Colour(i % 16).
            raw.palette.push_back(Colour(static_cast<int>(i % 16)) & 0xFFFFFFU);
        }
        // Every index the bits can hold, from the left: 0 1 0 1 ... or 0 1 2 ... 15.
        const std::size_t rowBytes = c.bitCount == 1 ? 4 : 8;
        for (int row = 0; row < 2; ++row) {
            for (std::size_t i = 0; i < rowBytes; ++i) {
                // In 1-bit rows, 0x55 twice covers 16 pixels as 0 1 0 1 ... and two zero bytes pad
                // the row to 4; in 4-bit rows, byte i holds indices 2i and 2i+1, so byte 3 is
                // 0x67.
                const int value = c.bitCount == 1 ? (i < 2 ? 0x55 : 0)
                                                  : static_cast<int>(((2 * i) << 4) | (2 * i + 1));
                raw.pixels.push_back(static_cast<std::byte>(value));
            }
        }
        const QByteArray bytes = Bytes(test::BuildBitmap(raw));
        // Stderr is captured across both decodes, so a warning from either one shows up.
        test::StderrCapture err;
        const BitmapFile first = DecodeBitmap(bytes);
        const BitmapFile second = DecodeBitmap(bytes);
        EXPECT_EQ(err.Text(), "");
        ASSERT_FALSE(first.image.isNull()) << first.problem.toStdString();
        EXPECT_EQ(second.image, first.image);
        // Pixel x uses index x % 2 at 1 bit and x itself at 4 bits, each below the palette's
        // length.
        const int indices = 1 << c.bitCount;
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(first.image.pixel(x, 0), Colour(x % indices)) << x;
        }
    }
}

TEST(BitmapDecoder, HandsOnlyCheckedFilesToTheDecoder) {
    // A default-built bitmap passes the check and reaches the decoder.
    const BitmapFile sound = DecodeBitmap(Bytes(test::BuildBitmap({})));
    EXPECT_TRUE(sound.reachedDecoder);
    EXPECT_FALSE(sound.image.isNull());

    // The stream 0x01 is a run count with no colour byte after it, so the check stops it and the
    // decoder never runs.
    const BitmapFile cut = DecodeBitmap(Bytes(test::BuildRunLength(8, 1, 1, {0x01})));
    EXPECT_FALSE(cut.reachedDecoder);
    EXPECT_TRUE(cut.image.isNull());
    EXPECT_EQ(cut.problem, QStringLiteral("run-length data cut short"));
}

// Files that once went wrong in a read (found by fuzzing the loading path),
// read again as the game reads them. They also seed the fuzzer.
TEST(FuzzFindings, HoldEveryReadProperty) {
    const QDir dir(QStringLiteral(TANDOLO_FUZZ_REGRESSIONS_DIR));
    const QStringList names = dir.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    // An empty folder would let the loop pass without reading anything, so it fails the test
    // instead.
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An empty result means every read property held for this file.
        EXPECT_EQ(test::CheckDecodeProperties(file.readAll()), "");
    }
}

} // namespace
} // namespace tandolo
