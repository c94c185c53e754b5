#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Where the build put the generated files, and small helpers to read them.
namespace tandolo::test {

QString picturesDir();
QString iconsDir();
QString generatorPath();

// Picture0.bmp, then Picturea.bmp .. Picturez.bmp.
std::vector<QString> pictureFileNames();

inline const std::vector<int> kIconPngSizes{16, 22, 24, 32, 48, 64, 128, 256};
// The sizes the window itself carries.
inline const std::vector<int> kWindowIconSizes{16, 22, 24, 32, 48};

std::vector<std::uint8_t> readBytes(const QString& path);

std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t at);

} // namespace tandolo::test
