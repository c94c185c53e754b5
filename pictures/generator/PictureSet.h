#pragma once

#include "picturefiles/IndexedImage.h"

#include <QString>
#include <vector>

namespace tandolo {

struct NamedFile {
    QString fileName;
    std::vector<std::uint8_t> bytes;
};

// Picture0.bmp, the back, then Picturea.bmp .. Picturez.bmp, the motifs.
std::vector<NamedFile> PictureFiles();

// tandolo.ico and the PNG renderings, tandolo-<size>.png.
std::vector<NamedFile> IconFiles();

// The sizes of the PNG renderings of the icon.
const std::vector<int>& IconPngSizes();

} // namespace tandolo
