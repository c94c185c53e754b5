/*
 * Produces the file contents for the picture set and the program icon as name-and-bytes pairs.
 * Each picture is drawn, quantised to the picture palette and encoded as a bitmap. The icon
 * becomes a three-image .ico plus a PNG rendering at each listed size.
 */
#include "pictures/generator/PictureSet.h"

#include "picturefiles/BmpWriter.h"
#include "picturefiles/PicturePlaces.h"
#include "pictures/generator/IcoWriter.h"
#include "pictures/generator/PictureDrawing.h"
#include "pictures/generator/ProgramIconDrawing.h"

#include <QBuffer>
#include <stdexcept>

namespace tandolo {

namespace {

NamedFile BitmapFile(const QString& fileName, const QImage& image) {
    return {fileName, EncodeBitmapFile(Quantise(image, PicturePalette()))};
}

std::vector<std::uint8_t> PngBytes(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // If PNG encoding fails, this throws rather than returning an empty file.
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("could not encode a PNG image");
    }
    return {data.begin(), data.end()};
}

} // namespace

std::vector<NamedFile> PictureFiles() {
    std::vector<NamedFile> files;
    // One file per place from 0 to PlaceCount - 1, in place order.
    for (int place = 0; place < PlaceCount; ++place) {
        files.push_back(BitmapFile(PictureFileName(place), DrawPlacePicture(place)));
    }
    return files;
}

const std::vector<int>& IconPngSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

std::vector<NamedFile> IconFiles() {
    // The icon images only use the first 2 or 16 palette entries, so the
    // 2-colour one gets a palette that starts with black and white.
    Palette blackAndWhite{};
    // The palette is value-initialised, so every entry starts at zero and entry 0 is black;
    // setting entry 1 makes it white.
    blackAndWhite[1] = 0xFFFFFF;
    // The 2-colour 32-pixel image is stored at 1 bpp. The 32- and 16-pixel colour images are
    // stored at 4 bpp and use the first 16 entries of WindowsPalette.
    const std::vector<IconImage> images{
        {Quantise(DrawProgramIcon(32, IconStyle::Monochrome, false), blackAndWhite), 1},
        {Quantise(DrawProgramIcon(32, IconStyle::Colour, false), WindowsPalette()), 4},
        {Quantise(DrawProgramIcon(16, IconStyle::Colour, false), WindowsPalette()), 4},
    };
    std::vector<NamedFile> files;
    files.push_back({QStringLiteral("tandolo.ico"), EncodeIconFile(images)});
    for (const int size : IconPngSizes()) {
        // Small sizes stay crisp; from 48 pixels on, smooth edges look better.
        files.push_back({QStringLiteral("tandolo-%1.png").arg(size),
                         PngBytes(DrawProgramIcon(size, IconStyle::Colour, size >= 48))});
    }
    return files;
}

} // namespace tandolo
