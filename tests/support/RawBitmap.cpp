#include "support/RawBitmap.h"

namespace tandolo::test {

namespace {

std::size_t PaletteEntries(const RawBitmap& raw) {
    if (raw.bitCount > 8) {
        return raw.palette.size();
    }
    return raw.coloursUsed != 0 ? raw.coloursUsed : std::size_t{1} << raw.bitCount;
}

std::size_t EntrySize(const RawBitmap& raw) {
    return raw.headerSize == 12 ? 3 : 4;
}

std::size_t MaskBytes(const RawBitmap& raw) {
    return raw.headerSize < 108 && raw.compression == 3 && raw.masksAfterHeader ? 12 : 0;
}

} // namespace

void PutU16(std::vector<std::byte>& file, std::size_t at, std::uint32_t value) {
    file[at] = static_cast<std::byte>(value & 0xFFU);
    file[at + 1] = static_cast<std::byte>((value >> 8U) & 0xFFU);
}

void PutU32(std::vector<std::byte>& file, std::size_t at, std::uint32_t value) {
    PutU16(file, at, value & 0xFFFFU);
    PutU16(file, at + 2, value >> 16U);
}

std::size_t PixelOffset(const RawBitmap& raw) {
    return 14 + raw.headerSize + MaskBytes(raw) + PaletteEntries(raw) * EntrySize(raw);
}

std::vector<std::byte> BuildBitmap(const RawBitmap& raw) {
    const std::size_t offset = PixelOffset(raw);
    std::vector<std::byte> file(offset);
    file[0] = std::byte{'B'};
    file[1] = std::byte{'M'};
    PutU32(file, 10, static_cast<std::uint32_t>(offset));
    PutU32(file, 14, raw.headerSize);
    if (raw.headerSize == 12) {
        PutU16(file, 18, static_cast<std::uint32_t>(raw.width));
        PutU16(file, 20, static_cast<std::uint32_t>(raw.height));
        PutU16(file, 22, 1);
        PutU16(file, 24, raw.bitCount);
    } else {
        PutU32(file, 18, static_cast<std::uint32_t>(raw.width));
        PutU32(file, 22, static_cast<std::uint32_t>(raw.height));
        PutU16(file, 26, 1);
        PutU16(file, 28, raw.bitCount);
        PutU32(file, 30, raw.compression);
        PutU32(file, 46, raw.coloursUsed);
    }
    if (raw.compression == 3 && (raw.headerSize >= 108 || raw.masksAfterHeader)) {
        // 5-6-5 or 8-8-8 masks, right after a Windows 3.x or OS/2 2.x header
        // or inside a later one.
        const bool sixteen = raw.bitCount == 16;
        const std::size_t at = raw.headerSize >= 108 ? 54 : 14 + raw.headerSize;
        PutU32(file, at, sixteen ? 0xF800U : 0xFF0000U);
        PutU32(file, at + 4, sixteen ? 0x07E0U : 0x00FF00U);
        PutU32(file, at + 8, sixteen ? 0x001FU : 0x0000FFU);
    }
    if (raw.headerSize >= 108) {
        PutU32(file, 66, raw.alphaMask);
    }
    std::size_t at = 14 + raw.headerSize + MaskBytes(raw);
    for (std::size_t i = 0; i < PaletteEntries(raw); ++i, at += EntrySize(raw)) {
        const std::uint32_t colour = i < raw.palette.size() ? raw.palette[i] : 0;
        file[at] = static_cast<std::byte>(colour & 0xFFU);
        file[at + 1] = static_cast<std::byte>((colour >> 8U) & 0xFFU);
        file[at + 2] = static_cast<std::byte>((colour >> 16U) & 0xFFU);
    }

    if (!raw.pixels.empty() || raw.compression == 1 || raw.compression == 2) {
        file.insert(file.end(), raw.pixels.begin(), raw.pixels.end());
    } else {
        const auto rowBytes = (static_cast<std::size_t>(raw.width) * raw.bitCount + 31U) / 32U * 4U;
        const auto rows = static_cast<std::size_t>(raw.height < 0 ? -raw.height : raw.height);
        file.resize(file.size() + rowBytes * rows);
    }
    PutU32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

std::vector<std::byte> BuildRunLength(std::uint16_t bitCount, std::int32_t width,
                                      std::int32_t height, const std::vector<int>& stream) {
    RawBitmap raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = bitCount;
    raw.compression = bitCount == 8 ? 1 : 2;
    for (const int b : stream) {
        raw.pixels.push_back(static_cast<std::byte>(b));
    }
    return BuildBitmap(raw);
}

} // namespace tandolo::test
