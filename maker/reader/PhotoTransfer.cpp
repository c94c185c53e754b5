/*
 * Turns a ReaderAnswer into bytes with QDataStream and back, checking everything read. The layout
 * is a version, the problem and the note as UTF-8, width, height, format, an sRGB flag, then the
 * rows of pixels packed without padding. EncodeReadPhotoHead followed by the bytes of
 * ReadPhotoPixels is the same stream in two pieces. DecodeReadPhoto refuses any stream whose
 * sizes, format or trailing bytes do not fit the use.
 */
#include "maker/reader/PhotoTransfer.h"

#include "picturefiles/PicturePlaces.h"

#include <QColorSpace>
#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace tandolo {

namespace {

// DecodeReadPhoto refuses any stream whose first number differs, so a change of layout must change
// this.
constexpr qint32 Version = 1;
// Bound on the problem and on the note each, checked before anything is allocated for them.
constexpr qsizetype MaxTextBytes = 4096;

// The formats the reader gives: the picture's, and those the working copy
// is prepared in for scaling.
bool IsGivenFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// Without pixels it stops after the header, for the two-part path where the pixels follow as a
// separate view.
QByteArray Encode(const ReaderAnswer& read, bool withPixels) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << Version << read.problem.toUtf8() << read.note.toUtf8();
    const QImage& image = read.image;
    out << qint32(image.width()) << qint32(image.height()) << qint32(image.format())
        << image.colorSpace().isValid();
    if (!withPixels) {
        return bytes;
    }
    // Only the row's own bytes, not QImage's padding: width 81 in RGB888 gives 243 bytes, where
    // bytesPerLine is 244.
    const qsizetype rowBytes = qsizetype{image.width()} * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)),
                         static_cast<int>(rowBytes));
    }
    return bytes;
}

} // namespace

QByteArray EncodeReadPhoto(const ReaderAnswer& read) {
    return Encode(read, true);
}

QByteArrayView ReadPhotoPixels(const QImage& image) {
    const qsizetype rowBytes = qsizetype{image.width()} * image.depth() / 8;
    // With padding, such as 243 against 244, the rows are not one run of memory, so the view is
    // empty.
    if (image.isNull() || image.bytesPerLine() != rowBytes) {
        return {};
    }
    return {reinterpret_cast<const char*>(image.constBits()), rowBytes * image.height()};
}

QByteArray EncodeReadPhotoHead(const ReaderAnswer& read) {
    // An empty view makes the head carry the pixels itself, so the receiver sees one whole stream
    // either way.
    return Encode(read, ReadPhotoPixels(read.image).isEmpty());
}

std::optional<ReaderAnswer> DecodeReadPhoto(const QByteArray& bytes, PhotoUse use) {
    QDataStream in(bytes);
    qint32 version = 0;
    in >> version;
    if (version != Version) {
        return std::nullopt;
    }
    // Sizes are checked before anything is allocated for them.
    const auto readBytes = [&in](qsizetype most) -> std::optional<QByteArray> {
        quint32 size = 0;
        in >> size;
        // QDataStream writes 0xFFFFFFFF for a null QByteArray; it is read as empty text.
        if (in.status() != QDataStream::Ok || size == 0xFFFFFFFF) {
            return in.status() == QDataStream::Ok ? std::optional(QByteArray()) : std::nullopt;
        }
        if (size > static_cast<quint32>(most)) {
            return std::nullopt;
        }
        QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (in.readRawData(data.data(), static_cast<int>(size)) != static_cast<int>(size)) {
            return std::nullopt;
        }
        return data;
    };
    const std::optional<QByteArray> problem = readBytes(MaxTextBytes);
    const std::optional<QByteArray> note = problem ? readBytes(MaxTextBytes) : std::nullopt;
    if (!note) {
        return std::nullopt;
    }
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    bool inSRgb = false;
    in >> width >> height >> format >> inSRgb;
    if (in.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    ReaderAnswer read{QImage(), QString::fromUtf8(*problem), QString::fromUtf8(*note)};
    // A 0 x 0 image is valid only as a problem with nothing after it.
    if (width == 0 && height == 0) {
        return in.atEnd() && !read.problem.isEmpty() ? std::optional(std::move(read))
                                                     : std::nullopt;
    }
    const int most = LongestSide(use);
    const auto imageFormat = static_cast<QImage::Format>(format);
    // A problem alongside an image is refused. A picture must be exactly PictureSide square in
    // RGB888.
    if (!read.problem.isEmpty() || width < 1 || height < 1 || width > most || height > most ||
        format < 0 || format >= QImage::NImageFormats || !IsGivenFormat(imageFormat) ||
        (use == PhotoUse::Picture &&
         (width != PictureSide || height != PictureSide || imageFormat != QImage::Format_RGB888))) {
        return std::nullopt;
    }
    QImage image(width, height, imageFormat);
    if (image.isNull()) {
        return std::nullopt;
    }
    // Must equal the row length Encode wrote, or every later row would shift.
    const qsizetype rowBytes = qsizetype{width} * image.depth() / 8;
    for (int y = 0; y < height; ++y) {
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)),
                           static_cast<int>(rowBytes)) != rowBytes) {
            return std::nullopt;
        }
    }
    // Leftover bytes mean the stream is not one Encode made.
    if (!in.atEnd()) {
        return std::nullopt;
    }
    // The reader turns pixels with a colour space into sRGB.
    if (inSRgb) {
        image.setColorSpace(QColorSpace::SRgb);
    }
    read.image = std::move(image);
    return read;
}

} // namespace tandolo
