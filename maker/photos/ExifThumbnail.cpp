#include "maker/photos/ExifThumbnail.h"

#include <cstdint>
#include <optional>

namespace tandolo {

namespace {

constexpr unsigned char Marker = 0xFF;
constexpr unsigned char StartOfScan = 0xDA;
constexpr unsigned char EndOfImage = 0xD9;
constexpr unsigned char App1 = 0xE1;
constexpr std::uint16_t ThumbnailOffsetTag = 0x0201;
constexpr std::uint16_t ThumbnailLengthTag = 0x0202;
constexpr std::uint16_t ShortType = 3;
constexpr std::uint16_t LongType = 4;
constexpr qsizetype EntryBytes = 12;

// The TIFF structure inside the Exif segment, every read bounds-checked.
class Tiff {
public:
    explicit Tiff(QByteArray bytes) : bytes_(std::move(bytes)) {}

    bool ReadOrder() {
        if (bytes_.startsWith("II*\0")) {
            bigEndian_ = false;
        } else if (bytes_.startsWith(QByteArray("MM\0*", 4))) {
            bigEndian_ = true;
        } else {
            return false;
        }
        return true;
    }

    std::optional<std::uint32_t> Unsigned(qsizetype at, int size) const {
        if (at < 0 || size > bytes_.size() || at > bytes_.size() - size) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const auto byte =
                static_cast<std::uint8_t>(bytes_[at + (bigEndian_ ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    qsizetype Size() const { return bytes_.size(); }
    QByteArray Part(qsizetype at, qsizetype size) const { return bytes_.mid(at, size); }

private:
    QByteArray bytes_;
    bool bigEndian_ = false;
};

// The Exif segment's TIFF data, from the segments before the image data.
QByteArray ExifData(const QByteArray& start) {
    if (!start.startsWith("\xFF\xD8")) {
        return QByteArray();
    }
    qsizetype at = 2;
    while (at + 4 <= start.size()) {
        if (static_cast<unsigned char>(start[at]) != Marker) {
            return QByteArray();
        }
        const auto marker = static_cast<unsigned char>(start[at + 1]);
        if (marker == Marker) { // fill byte
            ++at;
            continue;
        }
        if (marker == StartOfScan || marker == EndOfImage) {
            return QByteArray();
        }
        const qsizetype length = (static_cast<unsigned char>(start[at + 2]) << 8) |
                                 static_cast<unsigned char>(start[at + 3]);
        if (length < 2) {
            return QByteArray();
        }
        const qsizetype data = at + 4;
        const qsizetype dataSize = length - 2;
        if (marker == App1 && dataSize > 6 && data + dataSize <= start.size() &&
            start.mid(data, 6) == QByteArray("Exif\0\0", 6)) {
            return start.mid(data + 6, dataSize - 6);
        }
        at += 2 + length;
    }
    return QByteArray();
}

// An entry's value where it is one SHORT or LONG held in the entry itself.
std::optional<std::uint32_t> EntryValue(const Tiff& tiff, qsizetype entry) {
    const auto type = tiff.Unsigned(entry + 2, 2);
    const auto count = tiff.Unsigned(entry + 4, 4);
    if (!type || !count || *count != 1) {
        return std::nullopt;
    }
    if (*type == ShortType) {
        return tiff.Unsigned(entry + 8, 2);
    }
    if (*type == LongType) {
        return tiff.Unsigned(entry + 8, 4);
    }
    return std::nullopt;
}

} // namespace

QByteArray ExifThumbnail(const QByteArray& start) {
    Tiff tiff(ExifData(start));
    if (!tiff.ReadOrder()) {
        return QByteArray();
    }
    const auto first = tiff.Unsigned(4, 4);
    const auto firstCount = first ? tiff.Unsigned(*first, 2) : std::nullopt;
    if (!firstCount) {
        return QByteArray();
    }
    const auto second = tiff.Unsigned(*first + 2 + *firstCount * EntryBytes, 4);
    const auto secondCount = second && *second != 0 ? tiff.Unsigned(*second, 2) : std::nullopt;
    if (!secondCount) {
        return QByteArray();
    }
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> length;
    for (std::uint32_t i = 0; i < *secondCount; ++i) {
        const qsizetype entry = qsizetype{*second} + 2 + qsizetype{i} * EntryBytes;
        const auto tag = tiff.Unsigned(entry, 2);
        if (!tag) {
            return QByteArray();
        }
        if (*tag == ThumbnailOffsetTag) {
            offset = EntryValue(tiff, entry);
        } else if (*tag == ThumbnailLengthTag) {
            length = EntryValue(tiff, entry);
        }
    }
    if (!offset || !length || *length < 4 || *offset > tiff.Size() ||
        *length > tiff.Size() - *offset) {
        return QByteArray();
    }
    QByteArray thumbnail = tiff.Part(*offset, *length);
    return thumbnail.startsWith("\xFF\xD8") ? thumbnail : QByteArray();
}

} // namespace tandolo
