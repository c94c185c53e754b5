/*
 * Builds the data an X settings manager publishes, for the tests to feed to the parser: a 12-byte
 * header of byte-order flag, three zero bytes, serial and setting count, then for each setting a
 * type code, a zero byte, a 16-bit name length, the name padded to four bytes, the serial and the
 * value. Writer keeps the chosen byte order and the growing buffer; WriteXSettings hands it the
 * fields in this order and takes the bytes at the end.
 */
#include "bell/XSettingsWriter.h"

namespace tandolo::test {

namespace {

class Writer {
public:
    explicit Writer(bool bigEndian) : bigEndian_(bigEndian) {}

    template <typename Unsigned> void Put(Unsigned value) {
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
            // Puts the value's bytes most significant first for big-endian and least significant
            // first otherwise; for the uint16_t value 0x1234, big-endian gives 0x12 then 0x34.
            const std::size_t shift = bigEndian_ ? 8 * (sizeof(Unsigned) - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<std::byte>(static_cast<std::uint32_t>(value) >> shift));
        }
    }

    void PutPadded(const std::string& text) {
        for (char c : text) {
            bytes_.push_back(static_cast<std::byte>(c));
        }
        // Pads the whole buffer to a multiple of four. Every field before a name or string ends on
        // a four-byte boundary, so this pads just the text: "Abc" gets one zero byte, and "Abcd"
        // gets none.
        while (bytes_.size() % 4 != 0) {
            bytes_.push_back(std::byte{0});
        }
    }

    // Moves the buffer out, so each Writer yields its bytes once.
    std::vector<std::byte> Take() { return std::move(bytes_); }

private:
    bool bigEndian_;
    std::vector<std::byte> bytes_;
};

} // namespace

std::vector<std::byte>
WriteXSettings(const std::vector<std::pair<std::string, XSettingValue>>& settings, bool bigEndian,
               std::uint32_t serial) {
    Writer writer(bigEndian);
    writer.Put(static_cast<std::uint8_t>(bigEndian ? 1 : 0));
    writer.Put(std::uint8_t{0});
    writer.Put(std::uint16_t{0});
    writer.Put(serial);
    writer.Put(static_cast<std::uint32_t>(settings.size()));
    for (const auto& [name, value] : settings) {
        // The value's alternatives come in the order of the format's type codes.
        writer.Put(static_cast<std::uint8_t>(value.index()));
        writer.Put(std::uint8_t{0});
        writer.Put(static_cast<std::uint16_t>(name.size()));
        writer.PutPadded(name);
        writer.Put(serial);
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            // Negative numbers go out in two's complement, so -1 is written as four 0xFF bytes.
            writer.Put(static_cast<std::uint32_t>(*number));
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            writer.Put(static_cast<std::uint32_t>(text->size()));
            writer.PutPadded(*text);
        } else {
            const auto& color = std::get<XSettingColor>(value);
            // The colour's four 16-bit channels are written as red, blue, green, alpha.
            writer.Put(color.red);
            writer.Put(color.blue);
            writer.Put(color.green);
            writer.Put(color.alpha);
        }
    }
    return writer.Take();
}

} // namespace tandolo::test
