/*
 * Gives tests the folders and generator path fixed at build time, the picture file names,
 * whole-file reads, and little-endian integer reads from a byte buffer.
 */
#include "pictures/TestFiles.h"

#include <QFile>
#include <stdexcept>

namespace tandolo::test {

QString PicturesDir() {
    return QStringLiteral(TANDOLO_TEST_PICTURES_DIR);
}

QString IconsDir() {
    return QStringLiteral(TANDOLO_TEST_ICONS_DIR);
}

QString GeneratorPath() {
    return QStringLiteral(TANDOLO_TEST_GENERATOR);
}

// Gives 27 names: Picture0.bmp first, then one per lowercase letter in letter order.
std::vector<QString> PictureFileNames() {
    std::vector<QString> names{QStringLiteral("Picture0.bmp")};
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        names.push_back(QStringLiteral("Picture%1.bmp").arg(QChar::fromLatin1(letter)));
    }
    return names;
}

std::vector<std::uint8_t> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened throws instead of returning an empty buffer.
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// Little-endian: bytes {0x34, 0x12} give 0x1234. U32At joins two such halves, low half first. at()
// throws std::out_of_range past the end.
std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{U16At(bytes, at)} | std::uint32_t{U16At(bytes, at + 2)} << 16;
}

} // namespace tandolo::test
