// The frame header found as libjpeg finds it, whatever comes before it, and
// found in few reads of the file.
#include "maker/photos/JpegFrame.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

// SOI, then a comment segment, then `before`, then a progressive frame
// header of width x height with three components at 4:4:4.
QByteArray Jpeg(const QByteArray& before, int width, int height) {
    QByteArray bytes("\xFF\xD8\xFF\xFE\x00\x04hi", 8);
    bytes += before;
    bytes += QByteArray("\xFF\xC2\x00\x11\x08", 5);
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(width & 0xFF);
    bytes += QByteArray("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
    bytes += QByteArray("\xFF\xD9", 2);
    return bytes;
}

// Counts the reads that reach the device, as system calls of a file opened
// unbuffered would.
class CountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    int reads = 0;

protected:
    qint64 readData(char* data, qint64 size) override {
        ++reads;
        return QBuffer::readData(data, size);
    }
};

struct Before {
    const char* name;
    QByteArray bytes;
};

class JpegFrameBefore : public ::testing::TestWithParam<Before> {};

TEST_P(JpegFrameBefore, IsFoundWithItsCoefficients) {
    QByteArray bytes = Jpeg(GetParam().bytes, 10000, 10000);
    CountingBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const std::optional<JpegFrame> frame = ReadJpegFrame(device);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->progressive);
    // 1250 x 1250 blocks of 64 coefficients of two bytes, three components.
    EXPECT_EQ(frame->coefficientBytes, qint64{1250} * 1250 * 64 * 2 * 3);
    EXPECT_EQ(device.pos(), 0) << "left where it started";
    EXPECT_LE(device.reads, 40) << "read in blocks, not byte by byte";
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JpegFrameBefore,
    ::testing::Values(Before{"nothing", QByteArray()},
                      // libjpeg skips them with a warning.
                      Before{"stray_bytes", QByteArray("\x00\x11\x22", 3)},
                      Before{"a_stuffed_zero", QByteArray("\xFF\x00\x42", 3)},
                      Before{"a_restart_marker", QByteArray("\xFF\xD3", 2)},
                      Before{"fill_bytes", QByteArray(1 << 20, '\xFF')},
                      Before{"a_megabyte_of_stray_bytes", QByteArray(1 << 20, '\x42')}),
    [](const ::testing::TestParamInfo<Before>& param) { return std::string(param.param.name); });

TEST(JpegFrame, IsNoneWhereThePixelsComeFirstOrTheFileEnds) {
    for (QByteArray bytes :
         {QByteArray("\xFF\xD8\xFF\xDA\x00\x02", 6), QByteArray("\xFF\xD8\x00\x00\x00", 5),
          QByteArray("\xFF\xD8", 2), QByteArray("GIF89a", 6)}) {
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ReadJpegFrame(device).has_value()) << bytes.toHex().constData();
    }
}

} // namespace
} // namespace tandolo
