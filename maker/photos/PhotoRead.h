#pragma once

#include "maker/photos/WholeDecoding.h"
#include "picturefiles/PicturePlaces.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>

class QFile;

namespace tandolo {

// Why a photo gave no image. The front ends say it in German (wording).
enum class PhotoProblemKind {
    None,
    NoPhoto,       // no file named
    NotFound,      // nothing of that name
    NotAFile,      // a folder or a device
    FileTooLarge,  // more bytes than any photo needs
    Unopenable,    // there, but not readable
    Unreadable,    // not a photo in a format read here
    Damaged,       // a good header, broken or cut short after it
    TooLarge,      // too many pixels, even decoded at a reduced size
    TooLargeWhole, // too many pixels for a format that is decoded whole
    NoHeifLibrary, // a HEIF photo, and libheif is not installed
    NoHeifDecoder, // libheif is, without the decoder for the photo's codec
    ReaderFailed,  // the photo reader crashed, hung or ran out of memory
};

// A problem with the facts its message names.
struct PhotoProblem {
    PhotoProblemKind kind = PhotoProblemKind::None;
    QSize pixels = {};    // TooLarge, TooLargeWhole: the photo's size
    qint64 fileBytes = 0; // FileTooLarge
    bool av1 = false;     // NoHeifDecoder: an AVIF rather than a HEIC photo
};

// One photo read upright, or why not.
struct PhotoRead {
    QImage image; // null when the photo gave none
    PhotoProblem problem = {};
    // The photo's upright size where it was decoded whole or from a
    // thumbnail; invalid where the decoder reduced it, which it does to large
    // photos only.
    QSize wholeSize = {};
    // A photo decoded whole keeps its turn while its image is this large.
    std::shared_ptr<WholeDecoding> turn = {};
};

// How small a decoder may make a photo: the shorter or the longer side keeps
// at least `wanted` pixels.
struct DecodedSide {
    bool longer;
    qint64 wanted;
};

// For a picture: twice a picture's side, so the final scaling still averages
// over several pixels. The working copy and the preview keep their longer
// side (LongestSide).
inline constexpr DecodedSide ForPicture{false, 2 * PictureSide};

// A photo opened for its format's reader.
struct PhotoFile {
    QFile& file;
    QByteArray head; // its first bytes
    DecodedSide decoded;
};

inline PhotoRead Refused(PhotoProblemKind kind) {
    return {QImage(), {kind}};
}

inline PhotoRead Refused(PhotoProblem problem) {
    return {QImage(), problem};
}

} // namespace tandolo
