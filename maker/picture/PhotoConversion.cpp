#include "maker/picture/PhotoConversion.h"

#include "maker/photos/HeifPhoto.h"
#include "maker/wording/Messages.h"
#include "picturefiles/PicturePlaces.h"

#include <QColorSpace>
#include <algorithm>

namespace tandolo {

namespace {

// What the reader's fresh memory is filled with for the second read of a
// HEIF photo; any byte but the allocators' own fills.
constexpr int UnwrittenFill = 0x5A;

// Qt 6.4 multiplies the alpha of 16-bit pixels by itself as well when it
// premultiplies them, leaving each colour above its alpha; done here instead.
void Premultiply64(QImage& image) {
    image.reinterpretAsFormat(QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++pixel) {
            const quint32 alpha = pixel->alpha();
            const auto times = [alpha](quint16 colour) {
                return static_cast<quint16>((quint32{colour} * alpha + 32767U) / 65535U);
            };
            *pixel = QRgba64::fromRgba64(times(pixel->red()), times(pixel->green()),
                                         times(pixel->blue()), static_cast<quint16>(alpha));
        }
    }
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
        Premultiply64(image);
        break;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    }
}

void ToSRgb(QImage& image) {
    if (!image.colorSpace().isValid() || image.colorSpace() == QColorSpace::SRgb) {
        return;
    }
    // Qt 6.4 turns premultiplied 16-bit pixels back into colours to look
    // them up in the colour space's tables, and where smooth scaling left a
    // colour above its alpha the index lies past the table's end.
    if (image.format() == QImage::Format_RGBA64_Premultiplied) {
        image.convertTo(QImage::Format_RGBA64);
    }
    image.convertToColorSpace(QColorSpace::SRgb);
}

// Transparent parts are laid on white; the result has no alpha channel.
QImage OnWhite(const QImage& image) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            // Premultiplied, each colour should be at most the alpha; where a
            // conversion left one above it, it stays white rather than wrapping.
            const int white = 255 - qAlpha(in[x]);
            const auto onWhite = [white](int colour) {
                return static_cast<uchar>(std::min(255, colour + white));
            };
            *out++ = onWhite(qRed(in[x]));
            *out++ = onWhite(qGreen(in[x]));
            *out++ = onWhite(qBlue(in[x]));
        }
    }
    return result;
}

// Reads the opened photo upright, decoded as small as `decoded` allows
// where the decoder can scale, and says in German what went wrong or is to
// be noted.
UprightPhoto ReadOpen(QFile& file, const QString& photoPath, DecodedSide decoded) {
    PhotoRead read = ReadOpenPhoto(file, decoded);
    if (read.image.isNull()) {
        return {QImage(), PhotoProblemText(photoPath, read.problem)};
    }
    const QSize whole = read.wholeSize;
    const QString note = whole.isValid() && std::min(whole.width(), whole.height()) < PictureSide
                             ? SmallPhotoText(photoPath, whole)
                             : QString();
    return {std::move(read.image), QString(), note, std::move(read.turn)};
}

} // namespace

QImage CutPicture(QImage upright, const PhotoCrop& crop, int side) {
    if (upright.isNull() || side <= 0) {
        return QImage();
    }
    PrepareForScaling(upright);
    const QRect cut = UprightSquare(crop, upright.size());
    // A view into the decoded pixels rather than a copy of them.
    QImage square(upright.constScanLine(cut.top()) + qsizetype{cut.left()} * (upright.depth() / 8),
                  cut.width(), cut.height(), upright.bytesPerLine(), upright.format());
    square.setColorSpace(upright.colorSpace());
    QImage scaled = square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ToSRgb(scaled);
    if (crop.quarterTurns % 4 != 0) {
        // Turning the small picture rather than the photo: the same pixels.
        scaled = scaled.transformed(QTransform().rotate(90.0 * crop.quarterTurns));
    }
    // Copies the pixels out while the decoded image still lives.
    return OnWhite(scaled);
}

namespace {

// The photo's default square cut to a picture; a picture holds no turn.
UprightPhoto AsPicture(UprightPhoto read) {
    if (!read.image.isNull()) {
        read.image = CutPicture(std::move(read.image), PhotoCrop{});
    }
    read.turn.reset();
    return read;
}

} // namespace

ConvertedPhoto ConvertPhoto(const QString& photoPath) {
    UprightPhoto read = ReadPhoto(photoPath, PhotoUse::Picture);
    return {std::move(read.image), std::move(read.problem), std::move(read.note)};
}

UprightPhoto ReadWorkingPhoto(const QString& photoPath) {
    return ReadPhoto(photoPath, PhotoUse::Cutting);
}

UprightPhoto ReadPhoto(const QString& photoPath, PhotoUse use) {
    if (photoPath.isEmpty()) {
        return {QImage(), PhotoProblemText(photoPath, {PhotoProblemKind::NoPhoto})};
    }
    QFile file;
    if (const PhotoProblem problem = OpenPhoto(photoPath, file);
        problem.kind != PhotoProblemKind::None) {
        return {QImage(), PhotoProblemText(photoPath, problem)};
    }
    const bool heif = IsHeifFile(file.peek(256));
    ReaderAnswer read = ReadInReaderProcess(file, photoPath, use);
    // libde265 reports success for some damaged HEVC pictures and leaves
    // parts of them unwritten; a second read with the reader's fresh memory
    // filled otherwise shows other pixels there.
    if (!read.image.isNull() && heif &&
        ReadInReaderProcess(file, photoPath, use, UnwrittenFill).image != read.image) {
        if (use == PhotoUse::Picture) {
            // It may be the thumbnail alone that is damaged: the picture is
            // then cut from the photo itself, as the crop editor reads it.
            return AsPicture(ReadPhoto(photoPath, PhotoUse::Cutting));
        }
        return {QImage(), PhotoProblemText(photoPath, {PhotoProblemKind::Damaged})};
    }
    if (read.image.isNull() && read.problem.isEmpty()) {
        read.problem = PhotoProblemText(photoPath, {PhotoProblemKind::ReaderFailed});
    }
    return {std::move(read.image), std::move(read.problem), std::move(read.note)};
}

UprightPhoto DecodeOpenPhoto(QFile& file, const QString& photoPath, PhotoUse use) {
    if (use == PhotoUse::Picture) {
        return AsPicture(ReadOpen(file, photoPath, ForPicture));
    }
    // The working copy or the preview: its longer side at most the use's.
    const int longSide = LongestSide(use);
    UprightPhoto read = ReadOpen(file, photoPath, DecodedSide{true, longSide});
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
    // The maker reads no colour profile the photo brought.
    ToSRgb(image);
    read.turn.reset();
    return read;
}

} // namespace tandolo
