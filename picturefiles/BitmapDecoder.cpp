#include "picturefiles/BitmapDecoder.h"

#include "picturefiles/BitmapCheck.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <span>

namespace tandolo {

namespace {

// A fence behind the header check: even if the decoder wanted a bigger image
// than the check lets through, it may not allocate more than this.
constexpr int AllocationLimitMegabytes = 5;

// The image the bitmap decoder makes for this header. Handing it one of that
// size and format, filled beforehand, makes it decode into our buffer.
QImage PrefilledImage(const BitmapHeader& header) {
    QImage::Format format = header.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (header.bitCount == 1) {
        format = QImage::Format_Mono;
    } else if (header.bitCount <= 8) {
        format = QImage::Format_Indexed8;
    }
    const int height = header.height < 0 ? -header.height : header.height;
    QImage image(header.width, height, format);
    image.fill(0);
    return image;
}

// Where a Windows 3.x or later header keeps the number of colours used.
constexpr qsizetype ColoursUsedOffset = 46;

// Qt's decoder sets every colour the header names, and a 1-bit image holds
// two: each further one prints a warning, 254 lines per read of a file that
// names 256 colours. No pixel can reach the colours beyond what its bits
// hold, so the decoder is told of those it can use; the pixels are found
// through the file's pixel offset either way.
QByteArray WithUsableColourCount(const QByteArray& bytes, const BitmapHeader& header) {
    if (header.bitCount > 8 || header.headerSize < 40) {
        return bytes;
    }
    const std::uint32_t usable = std::uint32_t{1} << header.bitCount;
    if (header.paletteEntries <= usable) {
        return bytes;
    }
    QByteArray capped = bytes;
    for (qsizetype i = 0; i < 4; ++i) {
        capped[ColoursUsedOffset + i] = static_cast<char>((usable >> (8 * i)) & 0xFFU);
    }
    return capped;
}

} // namespace

BitmapFile DecodeBitmap(const QByteArray& bytes) {
    const BitmapCheckResult check = CheckBitmap(
        std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    if (!check.Ok()) {
        return {QImage(), QString::fromLatin1(check.problem), false};
    }

    QBuffer buffer;
    buffer.setData(WithUsableColourCount(bytes, check.header));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Otherwise a GIF named .bmp would still be decoded as a GIF.
    reader.setAutoDetectImageFormat(false);
    QImage image = PrefilledImage(check.header);
    if (!reader.read(&image) || image.isNull()) {
        return {QImage(), QStringLiteral("not a readable bitmap"), true};
    }
    // Each field keeps its own copy, so keep only what it can show.
    if (image.width() > MaxShownPictureSide || image.height() > MaxShownPictureSide) {
        image = image.copy(0, 0, std::min(image.width(), MaxShownPictureSide),
                           std::min(image.height(), MaxShownPictureSide));
    }
    return {image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32),
            QString(), true};
}

void PrepareBitmapDecoding() {
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
}

} // namespace tandolo
