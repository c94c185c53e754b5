#include "maker/photos/JpegFrame.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace tandolo {

namespace {

// The device's bytes read ahead in blocks: a file may hold megabytes of
// bytes between markers, and a file opened unbuffered costs a system call
// for every read.
class ByteSource {
public:
    explicit ByteSource(QIODevice& device) : device_(device) {}

    bool ReadBytes(char* data, qint64 size) {
        while (size > 0) {
            if (at_ == buffer_.size() && !Refill()) {
                return false;
            }
            const qint64 taken = std::min<qint64>(size, buffer_.size() - at_);
            std::copy_n(buffer_.constData() + at_, taken, data);
            at_ += taken;
            data += taken;
            size -= taken;
        }
        return true;
    }

    // Leaves the source at the next `wanted` byte.
    bool SkipTo(char wanted) {
        for (;;) {
            const qsizetype found = buffer_.indexOf(wanted, at_);
            if (found >= 0) {
                at_ = found;
                return true;
            }
            if (!Refill()) {
                return false;
            }
        }
    }

    bool Skip(qint64 size) {
        const qint64 buffered = buffer_.size() - at_;
        if (size <= buffered) {
            at_ += size;
            return true;
        }
        const qint64 target = device_.pos() + size - buffered;
        buffer_.clear();
        at_ = 0;
        return target <= device_.size() && device_.seek(target);
    }

private:
    bool Refill() {
        constexpr qint64 Block = 64 * 1024;
        buffer_ = device_.read(Block);
        at_ = 0;
        return !buffer_.isEmpty();
    }

    QIODevice& device_;
    QByteArray buffer_;
    qint64 at_ = 0;
};

// The next marker's code as libjpeg finds it: it skips any bytes that are
// not 0xFF (with a warning), any number of fill bytes 0xFF, and a 0xFF
// followed by 0 as if it were data.
std::optional<unsigned char> NextMarker(ByteSource& source) {
    char byte = 0;
    for (;;) {
        if (!source.SkipTo('\xFF')) {
            return std::nullopt;
        }
        do {
            if (!source.ReadBytes(&byte, 1)) {
                return std::nullopt;
            }
        } while (byte == '\xFF');
        if (byte != 0) {
            return static_cast<unsigned char>(byte);
        }
    }
}

std::optional<JpegFrame> ReadFrame(QIODevice& device) {
    ByteSource source(device);
    char start[2];
    if (!source.ReadBytes(start, 2) || start[0] != '\xFF' || start[1] != '\xD8') {
        return std::nullopt;
    }
    for (;;) {
        const std::optional<unsigned char> code = NextMarker(source);
        if (!code) {
            return std::nullopt;
        }
        const unsigned char marker = *code;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a segment
        }
        if (marker == 0xDA || marker == 0xD9) {
            return std::nullopt; // the pixels or the end, and no frame header
        }
        char lengthBytes[2];
        if (!source.ReadBytes(lengthBytes, 2)) {
            return std::nullopt;
        }
        const int length = qFromBigEndian<quint16>(lengthBytes);
        if (length < 2) {
            return std::nullopt;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (!source.Skip(length - 2)) {
                return std::nullopt;
            }
            continue;
        }
        // Precision, height, width, components; then three bytes a component.
        char header[6];
        if (length < 8 || !source.ReadBytes(header, 6)) {
            return std::nullopt;
        }
        const qint64 height = qFromBigEndian<quint16>(header + 1);
        const qint64 width = qFromBigEndian<quint16>(header + 3);
        const int count = static_cast<unsigned char>(header[5]);
        if (count == 0 || length < 8 + 3 * count) {
            return std::nullopt;
        }
        struct Sampling {
            int horizontal;
            int vertical;
        };
        std::vector<Sampling> components;
        for (int i = 0; i < count; ++i) {
            char component[3];
            if (!source.ReadBytes(component, 3)) {
                return std::nullopt;
            }
            const int factors = static_cast<unsigned char>(component[1]);
            components.push_back({std::max(1, factors >> 4), std::max(1, factors & 0x0F)});
        }
        int maxHorizontal = 1;
        int maxVertical = 1;
        for (const Sampling& s : components) {
            maxHorizontal = std::max(maxHorizontal, s.horizontal);
            maxVertical = std::max(maxVertical, s.vertical);
        }
        JpegFrame result;
        result.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        // Blocks of 8 x 8 coefficients of two bytes each, per component,
        // rounded up to whole units of the largest sampling as the decoder
        // allocates them.
        for (const Sampling& s : components) {
            const qint64 columns = (width * s.horizontal + maxHorizontal - 1) / maxHorizontal;
            const qint64 rows = (height * s.vertical + maxVertical - 1) / maxVertical;
            const qint64 blockColumns =
                (columns + 8 * s.horizontal - 1) / (8 * s.horizontal) * s.horizontal;
            const qint64 blockRows = (rows + 8 * s.vertical - 1) / (8 * s.vertical) * s.vertical;
            result.coefficientBytes += blockColumns * blockRows * 64 * 2;
        }
        return result;
    }
}

} // namespace

std::optional<JpegFrame> ReadJpegFrame(QIODevice& device) {
    const qint64 start = device.pos();
    std::optional<JpegFrame> frame = ReadFrame(device);
    device.seek(start);
    return frame;
}

} // namespace tandolo
