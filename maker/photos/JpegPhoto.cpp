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
    // Bounded by the larger of the two reads, so that the conversion and the
    // crop reading accept the same photos: a long thin one is reduced less
    // for a picture, a square one less for cutting.
    const auto decodedBytes = [stored](DecodedSide side) {
        const QSize size = ReducedJpegSize(stored, side);
        const QSize decodedSize = size.isValid() ? size : stored;
        return qint64{decodedSize.width()} * decodedSize.height() * 4;
    };
    if (std::max(decodedBytes(ForPicture), decodedBytes(ForCutting)) > MaxScaledJpegBytes ||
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
