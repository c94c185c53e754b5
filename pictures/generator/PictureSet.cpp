#include "PictureSet.h"

#include "BackPicture.h"
#include "BmpWriter.h"
#include "Drawing.h"
#include "IcoWriter.h"
#include "Motifs.h"
#include "ProgramIconDrawing.h"

#include <QBuffer>
#include <QPainter>
#include <stdexcept>

namespace tandolo::pictures {

namespace {

QImage drawMotif(const Motif& motif) {
    QImage tile = newTile(Colour::Ground);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing, false);
    motif.draw(painter);
    return tile;
}

NamedFile bitmapFile(const QString& fileName, const QImage& image) {
    return {fileName, encodeBitmapFile(quantise(image, picturePalette()))};
}

std::vector<std::uint8_t> pngBytes(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("could not encode a PNG image");
    }
    return {data.begin(), data.end()};
}

} // namespace

std::vector<NamedFile> pictureFiles() {
    std::vector<NamedFile> files;
    files.push_back(bitmapFile(QStringLiteral("Picture0.bmp"), drawBackPicture()));
    char letter = 'a';
    for (const Motif& motif : motifs()) {
        files.push_back(bitmapFile(QStringLiteral("Picture%1.bmp").arg(QChar::fromLatin1(letter)),
                                   drawMotif(motif)));
        ++letter;
    }
    return files;
}

const std::vector<int>& iconPngSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

std::vector<NamedFile> iconFiles() {
    // The icon images only use the first 2 or 16 palette entries, so the
    // 2-colour one gets a palette that starts with black and white.
    Palette blackAndWhite{};
    blackAndWhite[1] = 0xFFFFFF;
    const std::vector<IconImage> images{
        {quantise(drawProgramIcon(32, IconStyle::Monochrome, false), blackAndWhite), 1},
        {quantise(drawProgramIcon(32, IconStyle::Colour, false), windowsPalette()), 4},
        {quantise(drawProgramIcon(16, IconStyle::Colour, false), windowsPalette()), 4},
    };
    std::vector<NamedFile> files;
    files.push_back({QStringLiteral("tandolo.ico"), encodeIconFile(images)});
    for (const int size : iconPngSizes()) {
        // Small sizes stay crisp; from 48 pixels on, smooth edges look better.
        files.push_back({QStringLiteral("tandolo-%1.png").arg(size),
                         pngBytes(drawProgramIcon(size, IconStyle::Colour, size >= 48))});
    }
    return files;
}

} // namespace tandolo::pictures
