#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Where the build put the generated files, and small helpers to read them.
namespace tandolo::test {

QString PicturesDir();
QString IconsDir();
QString GeneratorPath();

// Picture0.bmp, then Picturea.bmp .. Picturez.bmp.
std::vector<QString> PictureFileNames();

inline const std::vector<int> IconPngSizes{16, 22, 24, 32, 48, 64, 128, 256};
// The sizes the window itself carries.
inline const std::vector<int> WindowIconSizes{16, 22, 24, 32, 48};

std::vector<std::uint8_t> ReadBytes(const QString& path);

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at);

} // namespace tandolo::test
