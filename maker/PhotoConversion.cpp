#include "maker/PhotoConversion.h"

#include "maker/DecoderWarnings.h"
#include "maker/HeifPhoto.h"
#include "maker/JpegFrame.h"
#include "picturefiles/PicturePlaces.h"
#include "picturefiles/RegularFile.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <optional>

namespace tandolo {

namespace {

// Bounds that keep a hostile or absurd file from costing much memory or time.
// A 12-megapixel phone photo is far below them. Formats whose decoder cannot
// scale are decoded whole, at four or eight bytes a pixel. The JPEG decoder
// scales while decoding, to an eighth at most, so a JPEG of any size the
// format allows needs little, unless it is progressive: then the decoder
// holds all its coefficients at once, two bytes for each sample.
constexpr qint64 MaxPhotoFileBytes = qint64{256} << 20;
constexpr qint64 MaxPhotoPixels = 64'000'000;
constexpr qint64 MaxDecodedBytes = qint64{256} << 20;
constexpr qint64 MaxScaledJpegBytes = qint64{24} << 20;
// From this many decoded bytes on a photo waits for its turn to be decoded.
constexpr qint64 LargeDecodeBytes = qint64{16} << 20;
// Qt's own fence for every image a decoder allocates, for the whole process.
constexpr int AllocationLimitMegabytes = 256;

QString Quoted(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return QStringLiteral("„%1“").arg(name.isEmpty() ? path : name);
}

UprightPhoto Refused(QString problem) {
    return {QImage(), std::move(problem), QString()};
}

// Opens the photo for reading if it is a regular file of sane size.
QString OpenPhoto(const QString& path, QFile& file) {
    switch (OpenRegularFile(path, MaxPhotoFileBytes, file)) {
    case FileProblem::None:
        return QString();
    case FileProblem::NotFound:
        return QStringLiteral("%1 wurde nicht gefunden.").arg(Quoted(path));
    case FileProblem::NotAFile:
        return QStringLiteral("%1 ist keine Datei.").arg(Quoted(path));
    case FileProblem::TooLarge:
        return QStringLiteral("%1 ist zu groß (%2 MB).")
            .arg(Quoted(path))
            .arg(QFileInfo(path).size() >> 20);
    case FileProblem::Unreadable:
        break;
    }
    return QStringLiteral("%1 lässt sich nicht öffnen.").arg(Quoted(path));
}

// How small the JPEG decoder may make a photo: the shorter or the longer
// side keeps at least `wanted` pixels.
struct DecodedSide {
    bool longer;
    qint64 wanted;
};
// Twice a picture's side, so the final scaling still averages over several
// pixels.
constexpr DecodedSide ForPicture{false, 2 * PictureSide};

// The size to ask of the JPEG decoder, or an invalid size where it had better
// decode whole. It scales by n/8 while decoding: asking for the whole pixels
// just within its output keeps it at the smallest n that leaves the side as
// wanted, so nothing is scaled twice.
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

// Brings the image into a format the smooth scaler takes as it is, converting
// in place where Qt can, so a large photo is not held twice.
void PrepareForScaling(QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        break;
    case QImage::Format_ARGB32:
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        break;
    case QImage::Format_RGBA64:
        image.convertTo(QImage::Format_RGBA64_Premultiplied);
        break;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    }
}

// Transparent parts are laid on white; the result has no alpha channel.
QImage OnWhite(const QImage& image) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            // Premultiplied: each colour is at most the alpha, so no overflow.
            const int white = 255 - qAlpha(in[x]);
            *out++ = static_cast<uchar>(qRed(in[x]) + white);
            *out++ = static_cast<uchar>(qGreen(in[x]) + white);
            *out++ = static_cast<uchar>(qBlue(in[x]) + white);
        }
    }
    return result;
}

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

QString Blurred(const QString& path, QSize upright) {
    if (std::min(upright.width(), upright.height()) >= PictureSide) {
        return QString();
    }
    return QStringLiteral("%1 ist nur %2 × %3 Pixel groß; das Bild wird unscharf aussehen.")
        .arg(Quoted(path))
        .arg(upright.width())
        .arg(upright.height());
}

QString TooLarge(const QString& path, QSize size, const QString& instead) {
    return QStringLiteral("%1 ist zu groß (%2 × %3 Pixel). %4")
        .arg(Quoted(path))
        .arg(size.width())
        .arg(size.height())
        .arg(instead);
}

// What to do with a photo too large to be decoded whole.
QString AsJpegOrSmaller() {
    return QStringLiteral("Als JPEG gespeichert oder verkleinert lässt es sich verwenden.");
}

QString Damaged(const QString& path) {
    return QStringLiteral("%1 ist beschädigt oder unvollständig.").arg(Quoted(path));
}

UprightPhoto ReadHeif(const QString& path, QFile& file, DecodedSide decoded) {
    // For a picture a thumbnail of a picture's side will do; for cutting,
    // only one as large as the working copy.
    const int side = static_cast<int>(decoded.wanted);
    const HeifPhoto photo = decoded.longer ? ReadHeifPhoto(file, side, side, MaxPhotoPixels)
                                           : ReadHeifPhoto(file, PictureSide, side, MaxPhotoPixels);
    switch (photo.outcome) {
    case HeifOutcome::Decoded:
        return {photo.image, QString(), Blurred(path, photo.size)};
    case HeifOutcome::NoLibrary:
        return Refused(QStringLiteral("%1 lässt sich nicht lesen: Für HEIC- und AVIF-Fotos "
                                      "fehlt das Debian-Paket „libheif1“.")
                           .arg(Quoted(path)));
    case HeifOutcome::NoDecoder:
        return Refused(QStringLiteral("%1 lässt sich nicht lesen: libheif fehlt der Decoder "
                                      "dafür (Debian-Paket „%2“).")
                           .arg(Quoted(path), photo.av1
                                                  ? QStringLiteral("libheif-plugin-dav1d")
                                                  : QStringLiteral("libheif-plugin-libde265")));
    case HeifOutcome::Damaged:
        return Refused(Damaged(path));
    case HeifOutcome::TooLarge:
        return Refused(TooLarge(path, photo.size, AsJpegOrSmaller()));
    case HeifOutcome::Unreadable:
        break;
    }
    return Refused(QStringLiteral("%1 ist kein lesbares Bild.").arg(Quoted(path)));
}

// Reads the photo upright, decoded as small as `decoded` allows where the
// decoder can scale.
UprightPhoto ReadUpright(const QString& photoPath, DecodedSide decoded) {
    if (photoPath.isEmpty()) {
        return Refused(QStringLiteral("Kein Foto angegeben."));
    }
    const QString unreadable = QStringLiteral("%1 ist kein lesbares Bild.").arg(Quoted(photoPath));

    QFile file;
    if (QString problem = OpenPhoto(photoPath, file); !problem.isEmpty()) {
        return Refused(std::move(problem));
    }
    const QByteArray head = file.peek(256);
    if (IsHeifFile(head)) {
        return ReadHeif(photoPath, file, decoded);
    }
    if (!EndsWhole(head, file)) {
        return Refused(Damaged(photoPath));
    }
    const std::optional<JpegFrame> jpegFrame = ReadJpegFrame(file);

    // No format given: the reader tells it by the content, whatever the name.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!IsQtPhotoFormat(format)) {
        return Refused(unreadable);
    }
    // As stored, before any turn by the EXIF orientation; bitmaps stored
    // top-down report a negative height.
    const QSize declared = reader.size();
    const QSize stored(std::abs(declared.width()), std::abs(declared.height()));
    if (stored.isEmpty()) {
        return Refused(unreadable);
    }
    const qint64 pixels = qint64{stored.width()} * stored.height();
    const QString smaller = QStringLiteral("Verkleinert lässt es sich verwenden.");
    std::shared_ptr<WholeDecoding> turn;

    QImage image;
    if (format == "jpeg") {
        // The decoder then works on a fraction of the coefficients. The size
        // applies to the stored image; the turn comes after. Other decoders
        // would decode whole and scale afterwards, so they are not asked.
        const QSize reduced = ReducedJpegSize(stored, decoded);
        const QSize decodedSize = reduced.isValid() ? reduced : stored;
        if (qint64{decodedSize.width()} * decodedSize.height() * 4 > MaxScaledJpegBytes ||
            (jpegFrame && jpegFrame->progressive &&
             jpegFrame->coefficientBytes > MaxDecodedBytes)) {
            return Refused(TooLarge(photoPath, stored, smaller));
        }
        if (reduced.isValid()) {
            reader.setScaledSize(reduced);
        }
        if (jpegFrame && jpegFrame->progressive &&
            jpegFrame->coefficientBytes >= LargeDecodeBytes) {
            turn = std::make_shared<WholeDecoding>();
        }
    } else {
        if (pixels > MaxPhotoPixels) {
            return Refused(TooLarge(photoPath, stored, AsJpegOrSmaller()));
        }
        const QImage::Format decodedFormat = reader.imageFormat();
        const int bitsPerPixel =
            std::max(32, decodedFormat == QImage::Format_Invalid
                             ? 0
                             : QImage::toPixelFormat(decodedFormat).bitsPerPixel());
        if (pixels * (bitsPerPixel / 8) > MaxDecodedBytes) {
            return Refused(TooLarge(photoPath, stored, AsJpegOrSmaller()));
        }
        if (pixels * (bitsPerPixel / 8) >= LargeDecodeBytes) {
            turn = std::make_shared<WholeDecoding>();
        }
        if (format == "bmp" && decodedFormat != QImage::Format_Invalid) {
            // The bitmap decoder fills a buffer of the right size and format
            // rather than a new one, so pixels a broken run-length stream skips
            // come out black instead of as leftover memory.
            image = QImage(stored, decodedFormat);
            image.fill(0);
        }
    }
    {
        const DecoderWarnings warnings;
        const bool read = reader.read(&image) && !image.isNull();
        if (warnings.SawDamage() || !read) {
            // The header read well, so the pixels after it are at fault.
            return Refused(Damaged(photoPath));
        }
    }
    file.close();
    // Scaled while decoding only where it was large.
    const QString note =
        reader.scaledSize().isValid() ? QString() : Blurred(photoPath, image.size());
    return {std::move(image), QString(), note, std::move(turn)};
}

} // namespace

QImage CutPicture(QImage upright, const PhotoCrop& crop) {
    if (upright.isNull()) {
        return QImage();
    }
    PrepareForScaling(upright);
    const QRect cut = UprightSquare(crop, upright.size());
    // A view into the decoded pixels rather than a copy of them.
    QImage square(upright.constScanLine(cut.top()) + qsizetype{cut.left()} * (upright.depth() / 8),
                  cut.width(), cut.height(), upright.bytesPerLine(), upright.format());
    square.setColorSpace(upright.colorSpace());
    QImage scaled =
        square.scaled(PictureSide, PictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.colorSpace().isValid() && scaled.colorSpace() != QColorSpace::SRgb) {
        scaled.convertToColorSpace(QColorSpace::SRgb);
    }
    if (crop.quarterTurns % 4 != 0) {
        // Turning the small picture rather than the photo: the same pixels.
        scaled = scaled.transformed(QTransform().rotate(90.0 * crop.quarterTurns));
    }
    // Copies the pixels out while the decoded image still lives.
    return OnWhite(scaled);
}

ConvertedPhoto ConvertPhoto(const QString& photoPath) {
    UprightPhoto read = ReadUpright(photoPath, ForPicture);
    if (read.image.isNull()) {
        return {QImage(), std::move(read.problem)};
    }
    return {CutPicture(std::move(read.image), PhotoCrop{}), QString(), std::move(read.note)};
}

UprightPhoto ReadWorkingPhoto(const QString& photoPath, int longSide) {
    longSide = std::max(1, longSide);
    UprightPhoto read = ReadUpright(photoPath, DecodedSide{true, longSide});
    QImage& image = read.image;
    if (image.isNull()) {
        return read;
    }
    PrepareForScaling(image);
    const int imageSide = std::max(image.width(), image.height());
    if (imageSide > longSide) {
        const auto reduced = [imageSide, longSide](int side) {
            return std::max(1, static_cast<int>(qint64{side} * longSide / imageSide));
        };
        image = image.scaled(reduced(image.width()), reduced(image.height()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    read.turn.reset();
    return read;
}

void PreparePhotoDecoding() {
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
    DecoderWarnings::Install();
}

} // namespace tandolo
