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

// The eighths the decoder scales to while decoding (8: whole), or 0 where even
// an eighth would pass the memory bound. It scales by n/8: the smallest n that
// leaves the side as wanted keeps anything from being scaled twice; a photo so
// large that this n passes the bound is read at the largest n within it, so
// both reads of a photo accept the same photos.
qint64 JpegEighths(QSize stored, DecodedSide decoded) {
    const qint64 width = stored.width();
    const qint64 height = stored.height();
    const qint64 side = decoded.longer ? std::max(width, height) : std::min(width, height);
    qint64 eighths = std::min<qint64>(8, (8 * decoded.wanted + side - 1) / side);
    while (eighths > 0 && (width * eighths / 8) * (height * eighths / 8) * 4 > MaxScaledJpegBytes) {
        --eighths;
    }
    return eighths;
}

// The size to ask of the JPEG decoder, or an invalid size where it decodes
// whole.
QSize ReducedJpegSize(QSize stored, qint64 eighths) {
    if (eighths >= 8) {
        return QSize();
    }
    return {static_cast<int>(stored.width() * eighths / 8),
            static_cast<int>(stored.height() * eighths / 8)};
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
    const qint64 eighths = JpegEighths(stored, photo.decoded);
    if (eighths == 0 ||
        (jpegFrame && jpegFrame->progressive && jpegFrame->coefficientBytes > MaxDecodedBytes)) {
        return Refused({PhotoProblemKind::TooLarge, stored});
    }
    const QSize reduced = ReducedJpegSize(stored, eighths);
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
