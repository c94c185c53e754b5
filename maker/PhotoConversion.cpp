#include "maker/PhotoConversion.h"

#include "picturefiles/PicturePlaces.h"
#include "picturefiles/RegularFile.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace tandolo {

namespace {

// The formats a photo may come in, as Qt's readers name them.
struct PhotoFormat {
    const char* name;
    const char* patterns;
};
constexpr PhotoFormat PhotoFormats[] = {
    {"jpeg", "*.jpg *.jpeg *.jpe"},
    {"png", "*.png"},
    {"bmp", "*.bmp *.dib"},
    {"gif", "*.gif"},
    {"webp", "*.webp"},
    {"tiff", "*.tif *.tiff"},
};

// Bounds that keep a hostile or absurd file from costing much memory or time.
// A 12-megapixel phone photo is far below them. Formats whose decoder cannot
// scale are decoded whole, at four or eight bytes a pixel; the JPEG decoder
// scales while decoding and needs far less.
constexpr qint64 MaxPhotoFileBytes = qint64{256} << 20;
constexpr qint64 MaxPhotoPixels = 64'000'000;
constexpr qint64 MaxDecodedBytes = qint64{256} << 20;
// Qt's own fence for every image a decoder allocates, for the whole process.
constexpr int AllocationLimitMegabytes = 256;

QString Quoted(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return QStringLiteral("„%1“").arg(name.isEmpty() ? path : name);
}

UprightPhoto Refused(QString problem) {
    return {QImage(), std::move(problem)};
}

bool IsPhotoFormat(const QByteArray& format) {
    return std::any_of(std::begin(PhotoFormats), std::end(PhotoFormats),
                       [&format](const PhotoFormat& known) { return format == known.name; });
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
constexpr DecodedSide ForCutting{true, WorkingPhotoSide};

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
    // No format given: the reader tells it by the content, whatever the name.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!IsPhotoFormat(format)) {
        return Refused(unreadable);
    }
    // As stored, before any turn by the EXIF orientation; bitmaps stored
    // top-down report a negative height.
    const QSize declared = reader.size();
    const QSize stored(std::abs(declared.width()), std::abs(declared.height()));
    if (stored.isEmpty()) {
        return Refused(unreadable);
    }
    const QString tooLarge = QStringLiteral("%1 ist zu groß (%2 × %3 Pixel).")
                                 .arg(Quoted(photoPath))
                                 .arg(stored.width())
                                 .arg(stored.height());
    const qint64 pixels = qint64{stored.width()} * stored.height();
    if (pixels > MaxPhotoPixels) {
        return Refused(tooLarge);
    }

    QImage image;
    if (format == "jpeg") {
        // The decoder then works on a fraction of the coefficients. The size
        // applies to the stored image; the turn comes after. Other decoders
        // would decode whole and scale afterwards, so they are not asked.
        if (const QSize reduced = ReducedJpegSize(stored, decoded); reduced.isValid()) {
            reader.setScaledSize(reduced);
        }
    } else {
        const QImage::Format decodedFormat = reader.imageFormat();
        const int bitsPerPixel =
            std::max(32, decodedFormat == QImage::Format_Invalid
                             ? 0
                             : QImage::toPixelFormat(decodedFormat).bitsPerPixel());
        if (pixels * (bitsPerPixel / 8) > MaxDecodedBytes) {
            return Refused(tooLarge);
        }
        if (format == "bmp" && decodedFormat != QImage::Format_Invalid) {
            // The bitmap decoder fills a buffer of the right size and format
            // rather than a new one, so pixels a broken run-length stream skips
            // come out black instead of as leftover memory.
            image = QImage(stored, decodedFormat);
            image.fill(0);
        }
    }
    if (!reader.read(&image) || image.isNull()) {
        return Refused(unreadable);
    }
    file.close();
    return {std::move(image), QString()};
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
    return {CutPicture(std::move(read.image), PhotoCrop{}), QString()};
}

UprightPhoto ReadWorkingPhoto(const QString& photoPath) {
    UprightPhoto read = ReadUpright(photoPath, ForCutting);
    QImage& image = read.image;
    if (image.isNull()) {
        return read;
    }
    PrepareForScaling(image);
    const int longSide = std::max(image.width(), image.height());
    if (longSide > WorkingPhotoSide) {
        const auto reduced = [longSide](int side) {
            return std::max(1, static_cast<int>(qint64{side} * WorkingPhotoSide / longSide));
        };
        image = image.scaled(reduced(image.width()), reduced(image.height()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    return read;
}

void PreparePhotoDecoding() {
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
}

QStringList PhotoNamePatterns() {
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const PhotoFormat& format : PhotoFormats) {
        if (installed.contains(QByteArray(format.name))) {
            patterns += QString::fromLatin1(format.patterns).split(u' ');
        }
    }
    return patterns;
}

} // namespace tandolo
