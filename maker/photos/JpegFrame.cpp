#include "maker/photos/JpegFrame.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace tandolo {

namespace {

bool ReadBytes(QIODevice& device, char* data, qint64 size) {
    return device.read(data, size) == size;
}

std::optional<JpegFrame> ReadFrame(QIODevice& device) {
    char start[2];
    if (!ReadBytes(device, start, 2) || start[0] != '\xFF' || start[1] != '\xD8') {
        return std::nullopt;
    }
    for (;;) {
        char byte = 0;
        if (!ReadBytes(device, &byte, 1) || byte != '\xFF') {
            return std::nullopt;
        }
        // Any number of fill bytes may come before the marker's code.
        while (byte == '\xFF') {
            if (!ReadBytes(device, &byte, 1)) {
                return std::nullopt;
            }
        }
        const auto marker = static_cast<unsigned char>(byte);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a segment
        }
        if (marker == 0xDA || marker == 0xD9) {
            return std::nullopt; // the pixels or the end, and no frame header
        }
        char lengthBytes[2];
        if (!ReadBytes(device, lengthBytes, 2)) {
            return std::nullopt;
        }
        const int length = qFromBigEndian<quint16>(lengthBytes);
        if (length < 2) {
            return std::nullopt;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (!device.seek(device.pos() + length - 2)) {
                return std::nullopt;
            }
            continue;
        }
        // Precision, height, width, components; then three bytes a component.
        char header[6];
        if (length < 8 || !ReadBytes(device, header, 6)) {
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
            if (!ReadBytes(device, component, 3)) {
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
