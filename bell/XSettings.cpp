/*
 * Decodes the settings property's binary format. The first byte gives the byte order (0
 * little-endian, 1 big-endian), eight bytes of header precede a 32-bit entry count, and each entry
 * has a type byte, a padded name, four skipped bytes and a value whose layout its type decides.
 * Reader keeps the offset and checks the remaining length before every read, so any short or
 * malformed input makes the whole parse yield nothing. A name that occurs twice keeps its last
 * value.
 */
#include "bell/XSettings.h"

namespace tandolo {

namespace {

// Walks the data front to back; every read checks that the bytes are there.
class Reader {
public:
    Reader(std::span<const std::byte> data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    bool Skip(std::size_t count) {
        // Compared against what remains, not against offset_ + count, so a huge count cannot
        // overflow; offset_ never passes the size, so the subtraction never wraps.
        if (count > data_.size() - offset_) {
            return false;
        }
        offset_ += count;
        return true;
    }

    template <typename Unsigned> bool Read(Unsigned& value) {
        if (sizeof(Unsigned) > data_.size() - offset_) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
            // For a 16-bit value stored as bytes 0x01 0x02, big-endian gives 0x0102 and
            // little-endian 0x0201.
            const std::size_t shift = bigEndian_ ? 8 * (sizeof(Unsigned) - 1 - i) : 8 * i;
            value = static_cast<Unsigned>(
                value |
                static_cast<Unsigned>(std::to_integer<Unsigned>(data_[offset_ + i]) << shift));
        }
        offset_ += sizeof(Unsigned);
        return true;
    }

    // A string of the given length and the padding that takes it to a multiple of 4.
    bool ReadPadded(std::size_t length, std::string& text) {
        // Length 5 gives padding 3 and length 8 gives 0, so strings always end on a 4-byte
        // boundary.
        const std::size_t padding = (4 - length % 4) % 4;
        if (length > data_.size() - offset_ || padding > data_.size() - offset_ - length) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data_.data() + offset_), length);
        offset_ += length + padding;
        return true;
    }

private:
    std::span<const std::byte> data_;
    bool bigEndian_;
    std::size_t offset_ = 0;
};

enum SettingType : std::uint8_t { Integer = 0, String = 1, Color = 2 };

} // namespace

std::optional<XSettingMap> ParseXSettings(std::span<const std::byte> data) {
    if (data.empty()) {
        return std::nullopt;
    }
    const auto order = std::to_integer<std::uint8_t>(data[0]);
    // Any order byte other than 0 or 1 rejects the data.
    if (order > 1) {
        return std::nullopt;
    }
    Reader reader(data, order == 1);
    std::uint32_t count = 0;
    // The eight skipped bytes are the order byte and seven more that the parse does not use.
    if (!reader.Skip(8) || !reader.Read(count)) {
        return std::nullopt;
    }
    XSettingMap settings;
    // The count comes from the data; a count larger than the data holds ends at the first short
    // read instead of allocating ahead.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        std::uint16_t nameLength = 0;
        std::string name;
        if (!reader.Read(type) || !reader.Skip(1) || !reader.Read(nameLength) ||
            !reader.ReadPadded(nameLength, name) || !reader.Skip(4)) {
            return std::nullopt;
        }
        switch (type) {
        case Integer: {
            std::uint32_t value = 0;
            if (!reader.Read(value)) {
                return std::nullopt;
            }
            // The 32 bits are taken as a signed value, so 0xFFFFFFFF becomes -1.
            settings[name] = static_cast<std::int32_t>(value);
            break;
        }
        case String: {
            std::uint32_t length = 0;
            std::string value;
            if (!reader.Read(length) || !reader.ReadPadded(length, value)) {
                return std::nullopt;
            }
            settings[name] = std::move(value);
            break;
        }
        case Color: {
            XSettingColor color;
            if (!reader.Read(color.red) || !reader.Read(color.blue) || !reader.Read(color.green) ||
                !reader.Read(color.alpha)) {
                return std::nullopt;
            }
            settings[name] = color;
            break;
        }
        // An unknown type gives no length to skip by, so the parse cannot go on.
        default:
            return std::nullopt;
        }
    }
    return settings;
}

} // namespace tandolo
