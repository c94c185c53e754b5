#include "maker/picture/PhotoConversion.h"

#include "maker/wording/Messages.h"
#include "picturefiles/PicturePlaces.h"

#include <QColorSpace>
#include <algorithm>

namespace tandolo {

namespace {

// Twice a picture's side, so the final scaling still averages over several
// pixels.
constexpr DecodedSide ForPicture{false, 2 * PictureSide};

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
// decoder can scale, and says in German what went wrong or is to be noted.
UprightPhoto ReadPhoto(const QString& photoPath, DecodedSide decoded) {
    PhotoRead read = ReadUpright(photoPath, decoded);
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
    UprightPhoto read = ReadPhoto(photoPath, ForPicture);
    if (read.image.isNull()) {
        return {QImage(), std::move(read.problem)};
    }
    return {CutPicture(std::move(read.image), PhotoCrop{}), QString(), std::move(read.note)};
}

UprightPhoto ReadWorkingPhoto(const QString& photoPath, int longSide) {
    longSide = std::max(1, longSide);
    UprightPhoto read = ReadPhoto(photoPath, DecodedSide{true, longSide});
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

} // namespace tandolo
