#include "maker/photos/JpegPhoto.h"

#include "maker/photos/JpegFrame.h"
#include "maker/photos/PhotoBounds.h"
#include "maker/photos/QtPhoto.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <optional>

namespace tandolo {

namespace {

// The size to ask of the JPEG decoder, or an invalid size where it had better
// decode whole. It scales by n/8 while decoding: asking for the whole pixels just within
// its output keeps it at the smallest n that leaves the side as wanted, so
// nothing is scaled twice.
QSize ReducedJpegSize(QSize stored, DecodedSide decoded) {
    const qint64 width = stored.width();
    const qint64 height = stored.height();
    const qint64 side = decoded.longer ? std::max(width, height) : std::min(width, height);
    const qint64 eighths = (8 * decoded.wanted + side - 1) / side;
    if (eighths >= 8) {
        return QSize();
    }
    return {static_cast<int>(width * eighths / 8), static_cast<int>(height * eighths / 8)};
}

} // namespace

PhotoRead ReadJpegPhoto(PhotoFile& photo, QImageReader* reader) {
    // Read before the decoder reads the header; it leaves the file at its start.
    const std::optional<JpegFrame> jpegFrame = ReadJpegFrame(photo.file);
    const QSize stored = StoredSize(*reader);
    if (stored.isEmpty()) {
        return Refused(PhotoProblemKind::Unreadable);
    }
    // The decoder then works on a fraction of the coefficients. The size
    // applies to the stored image; the turn comes after.
    const QSize reduced = ReducedJpegSize(stored, photo.decoded);
    const QSize decodedSize = reduced.isValid() ? reduced : stored;
    if (qint64{decodedSize.width()} * decodedSize.height() * 4 > MaxScaledJpegBytes ||
        (jpegFrame && jpegFrame->progressive && jpegFrame->coefficientBytes > MaxDecodedBytes)) {
        return Refused({PhotoProblemKind::TooLarge, stored});
    }
    if (reduced.isValid()) {
        reader->setScaledSize(reduced);
    }
    std::shared_ptr<WholeDecoding> turn;
    if (jpegFrame && jpegFrame->progressive && jpegFrame->coefficientBytes >= LargeDecodeBytes) {
        turn = std::make_shared<WholeDecoding>();
    }
    return DecodeWithQt(photo, *reader, QImage(), std::move(turn));
}

} // namespace tandolo
