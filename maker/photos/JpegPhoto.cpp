#include "maker/photos/JpegPhoto.h"

#include "maker/photos/DecoderWarnings.h"
#include "maker/photos/ExifThumbnail.h"
#include "maker/photos/JpegFrame.h"
#include "maker/photos/PhotoBounds.h"
#include "maker/photos/QtPhoto.h"

#include <QBuffer>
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

// The image turned and mirrored as the photo's orientation asks, in the
// order Qt's reader applies it to the photo itself.
QImage Upright(QImage image, QImageIOHandler::Transformations turn) {
    if (turn == QImageIOHandler::TransformationRotate270) {
        return image.transformed(QTransform().rotate(270));
    }
    image = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                           turn.testFlag(QImageIOHandler::TransformationFlip));
    return turn.testFlag(QImageIOHandler::TransformationRotate90)
               ? image.transformed(QTransform().rotate(90))
               : image;
}

// The photo from the small copy its camera stored beside it, where that is
// as large as asked and has the photo's shape (not a copy padded to another
// shape); a picker's thumbnail then costs a hundredth of decoding the photo.
// A null image where it does not serve; the photo is then decoded.
QImage StoredThumbnail(const QByteArray& start, DecodedSide decoded, QSize stored) {
    QBuffer buffer;
    buffer.setData(ExifThumbnail(start));
    if (buffer.size() == 0 || !buffer.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (size.isEmpty()) {
        return QImage();
    }
    const int side = decoded.longer ? std::max(size.width(), size.height())
                                    : std::min(size.width(), size.height());
    // Within the rounding of the thumbnail's shorter side.
    const qint64 shapeError =
        std::abs(qint64{size.width()} * stored.height() - qint64{size.height()} * stored.width());
    if (side < decoded.wanted || shapeError > std::max(stored.width(), stored.height())) {
        return QImage();
    }
    QImage image;
    return reader.read(&image) ? image : QImage();
}

PhotoRead FromStoredThumbnail(PhotoFile& photo, const QByteArray& start, QImageReader& reader,
                              QSize stored) {
    QImage image;
    {
        DecoderWarnings warnings;
        image = StoredThumbnail(start, photo.decoded, stored);
        if (warnings.SawDamage()) {
            image = QImage();
        }
        // A damaged thumbnail says nothing about the photo.
        warnings.Dismiss();
    }
    if (image.isNull()) {
        return {};
    }
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize upright =
        turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    photo.file.close();
    return {Upright(std::move(image), turn), {}, upright, nullptr};
}

} // namespace

PhotoRead ReadJpegPhoto(PhotoFile& photo, QImageReader* reader) {
    // Read before the decoder reads the header; it leaves the file at its start.
    const std::optional<JpegFrame> jpegFrame = ReadJpegFrame(photo.file);
    const QByteArray start = photo.file.peek(ExifSearchBytes);
    const QSize stored = StoredSize(*reader);
    if (stored.isEmpty()) {
        return Refused(PhotoProblemKind::Unreadable);
    }
    if (PhotoRead thumbnail = FromStoredThumbnail(photo, start, *reader, stored);
        !thumbnail.image.isNull()) {
        return thumbnail;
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
