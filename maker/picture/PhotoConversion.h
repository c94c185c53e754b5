#pragma once

#include "maker/photos/PhotoFormats.h"
#include "maker/photos/PhotoReader.h"
#include "maker/photos/WholeDecoding.h"
#include "maker/picture/PhotoCrop.h"
#include "maker/reader/PhotoReaderProcess.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

namespace tandolo {

// The outcome of turning one photo into a picture for the game.
struct ConvertedPhoto {
    QImage picture;    // 80 x 80, RGB888; null when the photo gave none
    QString problem;   // why not, in German, naming the file
    QString note = {}; // what the parent should know about the picture made
};

// Reads a photo (JPEG, PNG, BMP, GIF, WebP or TIFF where Qt's plugins for
// them are installed, HEIC, HEIF and AVIF through libheif where it is; the
// format is told by the content, not the name), turns it upright by its EXIF
// orientation or HEIF transforms, cuts the largest centred square, scales it
// smoothly to 80 x 80 and lays transparent parts on white. Only regular files
// are opened; files whose pixels would cost too much memory or time are
// refused before decoding, damaged or incomplete ones after. A photo smaller
// than a picture is used, with a note. Safe to call from several threads at
// once.
ConvertedPhoto ConvertPhoto(const QString& photoPath);

// A photo read to be cut by hand: upright, its longer side at most
// WorkingPhotoSide pixels, so that holding it costs a few megabytes whatever
// the photo's size.
struct UprightPhoto {
    QImage image;      // null when the photo gave none
    QString problem;   // why not, in German, naming the file
    QString note = {}; // what the parent should know about the picture made
    // A photo decoded whole keeps its turn while its image is this large.
    std::shared_ptr<WholeDecoding> turn = {};
};

// Reads a photo as ConvertPhoto does, with the same checks and messages.
UprightPhoto ReadWorkingPhoto(const QString& photoPath);

// Opens the photo here, a regular file of sane size, and has it decoded in a
// photo reader's child of its own (see PhotoReaderProcess.h): a decoder
// that crashes, hangs or runs out of memory costs this photo only, with the
// message "„…“ ließ sich nicht lesen.".
UprightPhoto ReadPhoto(const QString& photoPath, PhotoUse use);

// Decodes an opened photo in this process: the photo reader's work. Call
// PreparePhotoDecoding first.
UprightPhoto DecodeOpenPhoto(QFile& file, const QString& photoPath, PhotoUse use);

// The picture of the crop's part of the upright photo: turned, scaled
// smoothly to 80 x 80 (or `side` x `side`, as for a printed card),
// transparent parts on white, RGB888. ConvertPhoto gives the same for the
// default crop.
QImage CutPicture(QImage upright, const PhotoCrop& crop, int side = PictureSide);

} // namespace tandolo
