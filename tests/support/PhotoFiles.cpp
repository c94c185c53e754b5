#include "support/PhotoFiles.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <span>

namespace tandolo::test {

namespace {

constexpr QRgb Outside = qRgb(255, 0, 255);
constexpr QRgb Quadrants[2][2] = {{qRgb(230, 20, 20), qRgb(20, 200, 20)},
                                  {qRgb(20, 20, 230), qRgb(240, 220, 20)}};

quint32 Crc32(const char* data, qsizetype size) {
    quint32 crc = 0xFFFFFFFFU;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<quint8>(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

void PutBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFFU);
    }
}

} // namespace

QImage Scene(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Outside);
    const int side = std::min(size.width(), size.height());
    const QRect square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    QPainter painter(&image);
    const int half = side / 2;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            painter.fillRect(square.x() + column * half, square.y() + row * half,
                             column == 0 ? half : side - half, row == 0 ? half : side - half,
                             QColor(Quadrants[row][column]));
        }
    }
    return image;
}

QRgb SceneColour(int x, int y) {
    return Quadrants[y < 40 ? 0 : 1][x < 40 ? 0 : 1];
}

QRgb TurnedSceneColour(int x, int y, int quarterTurns) {
    for (int turn = 0; turn < quarterTurns; ++turn) {
        // Back one turn: the turned picture's (x, y) was at (y, 79 - x).
        const int previousX = y;
        y = 79 - x;
        x = previousX;
    }
    return SceneColour(x, y);
}

const std::vector<QPoint>& ScenePoints() {
    static const std::vector<QPoint> points = [] {
        std::vector<QPoint> all;
        for (const int y : {20, 59}) {
            for (const int x : {20, 59}) {
                all.emplace_back(x, y);
                all.emplace_back(x < 40 ? 0 : 79, y);
                all.emplace_back(x, y < 40 ? 0 : 79);
            }
        }
        return all;
    }();
    return points;
}

int ColourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

namespace {

::testing::AssertionResult Shows(const QImage& picture, int tolerance,
                                 const std::function<QRgb(int, int)>& expected) {
    if (picture.size() != QSize(80, 80)) {
        return ::testing::AssertionFailure() << "no 80 x 80 picture";
    }
    for (const QPoint& p : ScenePoints()) {
        const QRgb want = expected(p.x(), p.y());
        if (ColourDistance(picture.pixel(p), want) > tolerance) {
            return ::testing::AssertionFailure()
                   << "at " << p.x() << "," << p.y() << ": " << std::hex << picture.pixel(p)
                   << " instead of " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult ShowsScene(const QImage& picture, int quarterTurns, int tolerance) {
    return Shows(picture, tolerance,
                 [quarterTurns](int x, int y) { return TurnedSceneColour(x, y, quarterTurns); });
}

::testing::AssertionResult ShowsOnly(const QImage& picture, QRgb colour, int tolerance) {
    return Shows(picture, tolerance, [colour](int, int) { return colour; });
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    // "Exif", a big-endian TIFF header and one IFD with a single SHORT entry.
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    exif += static_cast<char>(0);
    exif += static_cast<char>(orientation);
    exif += QByteArray(2, '\0'); // padding of the value field
    exif += QByteArray(4, '\0'); // no next IFD
    QByteArray segment("\xFF\xE1\0\0", 4);
    PutBigEndian(segment, 2, static_cast<quint32>(exif.size() + 2), 2);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray WithPngSize(QByteArray png, quint32 width, quint32 height) {
    // Signature (8), IHDR length (4) and type (4), then width and height.
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    PutBigEndian(png, 29, Crc32(png.constData() + 12, 17), 4);
    return png;
}

QByteArray WithJpegSize(QByteArray jpeg, quint16 width, quint16 height) {
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0) << "no baseline frame header";
    PutBigEndian(jpeg, frame + 5, height, 2);
    PutBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

QImage ReadWrittenPicture(const QString& path) {
    const QByteArray bytes = ReadFile(path);
    const BitmapCheckResult check = CheckBitmap(
        std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    EXPECT_TRUE(check.Ok()) << path.toStdString() << ": " << check.problem;
    EXPECT_EQ(check.header.bitCount, 24);
    EXPECT_EQ(check.header.compression, 0u);
    EXPECT_EQ(check.header.width, 80);
    EXPECT_EQ(check.header.height, 80) << "rows stored bottom-up";
    const BitmapFile file = ReadBitmapFile(path);
    EXPECT_EQ(file.problem, QString()) << path.toStdString();
    return file.image;
}

} // namespace tandolo::test
