#include "maker/photos/QtPhoto.h"

#include "maker/photos/DecoderWarnings.h"
#include "maker/photos/PhotoBounds.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>

namespace tandolo {

namespace {

// The file ends as its format says a whole file ends. A file cut short
// otherwise reads without a word (GIF) or with a raw message from the
// decoder's library on the terminal (PNG).
bool EndsWhole(const QByteArray& head, QFile& file) {
    const bool png = head.startsWith("\x89PNG\r\n\x1A\n");
    const bool gif = head.startsWith("GIF87a") || head.startsWith("GIF89a");
    if (!png && !gif) {
        return true;
    }
    // Some writers leave a few bytes after the end.
    const qint64 tail = std::min<qint64>(file.size(), 4096);
    const qint64 start = file.pos();
    QByteArray end;
    if (file.seek(file.size() - tail)) {
        end = file.read(tail);
    }
    file.seek(start);
    if (png) {
        return end.contains(QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    }
    // A GIF's trailer; nothing but padding may follow it.
    while (end.endsWith('\0')) {
        end.chop(1);
    }
    return end.endsWith('\x3B');
}

} // namespace

QSize StoredSize(QImageReader& reader) {
    const QSize declared = reader.size();
    return {std::abs(declared.width()), std::abs(declared.height())};
}

PhotoRead ReadQtPhoto(PhotoFile& photo, QImageReader* reader) {
    if (!EndsWhole(photo.head, photo.file)) {
        return Refused(PhotoProblemKind::Damaged);
    }
    const QSize stored = StoredSize(*reader);
    if (stored.isEmpty()) {
        return Refused(PhotoProblemKind::Unreadable);
    }
    const qint64 pixels = qint64{stored.width()} * stored.height();
    const PhotoProblem tooLarge{PhotoProblemKind::TooLargeWhole, stored};
    if (pixels > MaxPhotoPixels) {
        return Refused(tooLarge);
    }
    const QImage::Format decodedFormat = reader->imageFormat();
    const int bitsPerPixel =
        std::max(32, decodedFormat == QImage::Format_Invalid
                         ? 0
                         : QImage::toPixelFormat(decodedFormat).bitsPerPixel());
    if (pixels * (bitsPerPixel / 8) > MaxDecodedBytes) {
        return Refused(tooLarge);
    }
    std::shared_ptr<WholeDecoding> turn;
    if (pixels * (bitsPerPixel / 8) >= LargeDecodeBytes) {
        turn = std::make_shared<WholeDecoding>();
    }
    QImage image;
    if (reader->format() == "bmp" && decodedFormat != QImage::Format_Invalid) {
        // The bitmap decoder fills a buffer of the right size and format
        // rather than a new one, so pixels a broken run-length stream skips
        // come out black instead of as leftover memory.
        image = QImage(stored, decodedFormat);
        image.fill(0);
    }
    return DecodeWithQt(photo, *reader, std::move(image), std::move(turn));
}

PhotoRead DecodeWithQt(PhotoFile& photo, QImageReader& reader, QImage image,
                       std::shared_ptr<WholeDecoding> turn) {
    {
        const DecoderWarnings warnings;
        const bool read = reader.read(&image) && !image.isNull();
        if (warnings.SawDamage() || !read) {
            // The header read well, so the pixels after it are at fault.
            return Refused(PhotoProblemKind::Damaged);
        }
    }
    photo.file.close();
    // Scaled while decoding only where it was large.
    const QSize wholeSize = reader.scaledSize().isValid() ? QSize() : image.size();
    return {std::move(image), {}, wholeSize, std::move(turn)};
}

} // namespace tandolo
