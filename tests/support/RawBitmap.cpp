#include "support/RawBitmap.h"

namespace tandolo::test {

namespace {

std::size_t PaletteEntries(const RawBitmap& spec) {
    if (spec.bitCount > 8) {
        return spec.palette.size();
    }
    return spec.coloursUsed != 0 ? spec.coloursUsed : std::size_t{1} << spec.bitCount;
}

std::size_t EntrySize(const RawBitmap& spec) {
    return spec.headerSize == 12 ? 3 : 4;
}

std::size_t MaskBytes(const RawBitmap& spec) {
    return spec.headerSize < 108 && spec.compression == 3 && spec.masksAfterHeader ? 12 : 0;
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

std::size_t PixelOffset(const RawBitmap& spec) {
    return 14 + spec.headerSize + MaskBytes(spec) + PaletteEntries(spec) * EntrySize(spec);
}

std::vector<std::byte> BuildBitmap(const RawBitmap& spec) {
    const std::size_t offset = PixelOffset(spec);
    std::vector<std::byte> file(offset);
    file[0] = std::byte{'B'};
    file[1] = std::byte{'M'};
    PutU32(file, 10, static_cast<std::uint32_t>(offset));
    PutU32(file, 14, spec.headerSize);
    if (spec.headerSize == 12) {
        PutU16(file, 18, static_cast<std::uint32_t>(spec.width));
        PutU16(file, 20, static_cast<std::uint32_t>(spec.height));
        PutU16(file, 22, 1);
        PutU16(file, 24, spec.bitCount);
    } else {
        PutU32(file, 18, static_cast<std::uint32_t>(spec.width));
        PutU32(file, 22, static_cast<std::uint32_t>(spec.height));
        PutU16(file, 26, 1);
        PutU16(file, 28, spec.bitCount);
        PutU32(file, 30, spec.compression);
        PutU32(file, 46, spec.coloursUsed);
    }
    if (spec.compression == 3 && (spec.headerSize >= 108 || spec.masksAfterHeader)) {
        // 5-6-5 or 8-8-8 masks, right after a Windows 3.x or OS/2 2.x header
        // or inside a later one.
        const bool sixteen = spec.bitCount == 16;
        const std::size_t at = spec.headerSize >= 108 ? 54 : 14 + spec.headerSize;
        PutU32(file, at, sixteen ? 0xF800U : 0xFF0000U);
        PutU32(file, at + 4, sixteen ? 0x07E0U : 0x00FF00U);
        PutU32(file, at + 8, sixteen ? 0x001FU : 0x0000FFU);
    }
    if (spec.headerSize >= 108) {
        PutU32(file, 66, spec.alphaMask);
    }
    std::size_t at = 14 + spec.headerSize + MaskBytes(spec);
    for (std::size_t i = 0; i < PaletteEntries(spec); ++i, at += EntrySize(spec)) {
        const std::uint32_t colour = i < spec.palette.size() ? spec.palette[i] : 0;
        file[at] = static_cast<std::byte>(colour & 0xFFU);
        file[at + 1] = static_cast<std::byte>((colour >> 8U) & 0xFFU);
        file[at + 2] = static_cast<std::byte>((colour >> 16U) & 0xFFU);
    }

    if (!spec.pixels.empty() || spec.compression == 1 || spec.compression == 2) {
        file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
    } else {
        const auto rowBytes =
            (static_cast<std::size_t>(spec.width) * spec.bitCount + 31U) / 32U * 4U;
        const auto rows = static_cast<std::size_t>(spec.height < 0 ? -spec.height : spec.height);
        file.resize(file.size() + rowBytes * rows);
    }
    PutU32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

std::vector<std::byte> BuildRunLength(std::uint16_t bitCount, std::int32_t width,
                                      std::int32_t height, const std::vector<int>& stream) {
    RawBitmap spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    spec.compression = bitCount == 8 ? 1 : 2;
    for (const int b : stream) {
        spec.pixels.push_back(static_cast<std::byte>(b));
    }
    return BuildBitmap(spec);
}

} // namespace tandolo::test
