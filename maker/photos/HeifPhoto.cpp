#include "maker/photos/HeifPhoto.h"

#include "maker/photos/HeifLibrary.h"
#include "maker/photos/PhotoBounds.h"
#include "maker/photos/PixelReduction.h"
#include "maker/photos/WholeDecoding.h"
#include "picturefiles/PicturePlaces.h"

#include <QColorSpace>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tandolo {

namespace {

struct Brands {
    bool heif = false;
    bool av1 = false;
};

// The brands of HEIF images with HEVC (HEIC) or AV1 (AVIF) pictures and the
// general ones; other files with an "ftyp" box, such as MP4 videos, have none.
Brands ReadBrands(const QByteArray& head) {
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") {
        return {};
    }
    const qsizetype boxSize = qFromBigEndian<quint32>(head.constData());
    const qsizetype end = std::min(head.size(), boxSize);
    Brands brands;
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArray brand = head.mid(at, 4);
        if (brand == "avif" || brand == "avis") {
            brands.heif = true;
            brands.av1 = true;
        } else if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
                   brand == "hevc" || brand == "hevx" || brand == "hevm" || brand == "hevs" ||
                   brand == "mif1" || brand == "msf1" || brand == "mif2") {
            brands.heif = true;
        }
    }
    return brands;
}

// The file as libheif reads it.
std::int64_t Position(void* file) {
    return static_cast<QFile*>(file)->pos();
}
int Read(void* data, std::size_t size, void* file) {
    const auto wanted = static_cast<qint64>(size);
    return static_cast<QFile*>(file)->read(static_cast<char*>(data), wanted) == wanted ? 0 : -1;
}
int Seek(std::int64_t position, void* file) {
    return static_cast<QFile*>(file)->seek(position) ? 0 : -1;
}
heif::GrowStatus WaitForFileSize(std::int64_t size, void* file) {
    return size <= static_cast<QFile*>(file)->size() ? heif::GrowStatus::SizeReached
                                                     : heif::GrowStatus::SizeBeyondEof;
}
constexpr heif::Reader FileReader = {1, &Position, &Read, &Seek, &WaitForFileSize};

// Owner of one of libheif's objects, released by the library's function.
template <typename Object, typename Released, void (*heif::Library::*Release)(Released*)>
struct Owner {
    const heif::Library& library;
    Object* object = nullptr;
    ~Owner() {
        if (object != nullptr) {
            (library.*Release)(object);
        }
    }
};
using ContextOwner = Owner<heif::Context, heif::Context, &heif::Library::contextFree>;
using HandleOwner =
    Owner<heif::ImageHandle, const heif::ImageHandle, &heif::Library::handleRelease>;
using ImageOwner = Owner<heif::Image, const heif::Image, &heif::Library::imageRelease>;

QSize HandleSize(const heif::Library& library, const heif::ImageHandle* handle) {
    return {library.handleWidth(handle), library.handleHeight(handle)};
}

// The photo's smallest thumbnail with a short side of at least `shortSide`
// that shows the same shape as the photo (a thumbnail that was not turned
// with it does not), or none.
heif::ImageHandle* Thumbnail(const heif::Library& library, const heif::ImageHandle* primary,
                             QSize upright, int shortSide) {
    const int count = library.thumbnailCount(primary);
    if (count <= 0) {
        return nullptr;
    }
    std::vector<heif::ItemId> ids(static_cast<std::size_t>(count));
    const int listed = library.thumbnailIds(primary, ids.data(), count);
    ids.resize(static_cast<std::size_t>(std::clamp(listed, 0, count)));
    heif::ImageHandle* best = nullptr;
    qint64 bestPixels = 0;
    for (const heif::ItemId id : ids) {
        heif::ImageHandle* thumbnail = nullptr;
        if (library.thumbnail(primary, id, &thumbnail).code != heif::ErrorOk) {
            continue;
        }
        const QSize size = HandleSize(library, thumbnail);
        const qint64 pixels = qint64{size.width()} * size.height();
        // Width over height within 2 % of the photo's.
        const qint64 skew = std::abs(qint64{size.width()} * upright.height() -
                                     qint64{size.height()} * upright.width());
        const bool fits = std::min(size.width(), size.height()) >= shortSide &&
                          skew * 50 <= qint64{size.height()} * upright.width();
        if (fits && (best == nullptr || pixels < bestPixels)) {
            std::swap(best, thumbnail);
            bestPixels = pixels;
        }
        if (thumbnail != nullptr) {
            library.handleRelease(thumbnail);
        }
    }
    return best;
}

QColorSpace ColourSpace(const heif::Library& library, const heif::ImageHandle* handle) {
    const std::uint32_t type = library.colorProfileType(handle);
    if (type != heif::ColorProfileRIcc && type != heif::ColorProfileProf) {
        return {};
    }
    QByteArray profile(static_cast<qsizetype>(library.rawColorProfileSize(handle)), '\0');
    if (profile.isEmpty() ||
        library.rawColorProfile(handle, profile.data()).code != heif::ErrorOk) {
        return {};
    }
    return QColorSpace::fromIccProfile(profile);
}

// The decoded image's planes where they are luma and chroma of a matrix
// ReduceYCbCr knows, or none.
std::optional<YCbCrPlanes> Planes(const heif::Library& library, const heif::Image* image) {
    // Asking a plane the image lacks for its depth stops the program.
    const int chromaFormat = library.imageChroma(image);
    if (library.imageColorspace(image) != heif::ColorspaceYCbCr ||
        (chromaFormat != heif::Chroma420 && chromaFormat != heif::Chroma422 &&
         chromaFormat != heif::Chroma444)) {
        return std::nullopt;
    }
    YCbCrPlanes planes;
    planes.size = {library.imageWidth(image, heif::ChannelY),
                   library.imageHeight(image, heif::ChannelY)};
    const QSize chroma(library.imageWidth(image, heif::ChannelCb),
                       library.imageHeight(image, heif::ChannelCb));
    const QSize red(library.imageWidth(image, heif::ChannelCr),
                    library.imageHeight(image, heif::ChannelCr));
    // Full or half size, told by the planes themselves.
    const auto shift = [](int full, int part) {
        return part == full ? 0 : part == (full + 1) / 2 ? 1 : -1;
    };
    planes.chromaShiftX = shift(planes.size.width(), chroma.width());
    planes.chromaShiftY = shift(planes.size.height(), chroma.height());
    if (planes.size.isEmpty() || chroma.isEmpty() || chroma != red || planes.chromaShiftX < 0 ||
        planes.chromaShiftY < 0) {
        return std::nullopt;
    }
    planes.storageBits = library.storageBits(image, heif::ChannelY);
    planes.bits = library.rangeBits(image, heif::ChannelY);
    if (planes.bits < 8 || planes.bits > 16 || planes.storageBits != (planes.bits > 8 ? 16 : 8) ||
        library.storageBits(image, heif::ChannelCb) != planes.storageBits ||
        library.storageBits(image, heif::ChannelCr) != planes.storageBits) {
        return std::nullopt;
    }
    // As libheif's own conversion does: the description the decoded image
    // carries, else BT.601 at full range.
    heif::ColourDescription* description = nullptr;
    if (library.imageColourDescription(image, &description).code == heif::ErrorOk &&
        description != nullptr) {
        planes.matrix = description->matrixCoefficients;
        planes.fullRange = description->fullRangeFlag != 0;
        library.colourDescriptionFree(description);
    }
    if (!KnowsMatrix(planes.matrix)) {
        return std::nullopt;
    }
    planes.luma = library.planeReadonly(image, heif::ChannelY, &planes.lumaStride);
    planes.blue = library.planeReadonly(image, heif::ChannelCb, &planes.blueStride);
    planes.red = library.planeReadonly(image, heif::ChannelCr, &planes.redStride);
    const int sampleBytes = planes.storageBits / 8;
    const int chromaWidth = chroma.width() * sampleBytes;
    if (planes.luma == nullptr || planes.blue == nullptr || planes.red == nullptr ||
        planes.lumaStride < planes.size.width() * sampleBytes || planes.blueStride < chromaWidth ||
        planes.redStride < chromaWidth) {
        return std::nullopt;
    }
    return planes;
}

// libheif and libde265 allocate and free planes and tables of several
// megabytes while they decode a photo whole. glibc by default raises its
// bound for buffers mapped apart to the largest freed so far, after which
// such buffers stay in the heap when freed and the next ones come on top: a
// 12-megapixel HEIC peaked at 94 MiB instead of 80. Set from the first photo
// decoded whole on, not at start: every buffer of a megabyte mapped afresh
// costs page faults, a quarter more time for photos read from thumbnails.
void ReturnLargeBuffersWhenFreed() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
}

// Not libheif's: the photo has more pixels than may be decoded whole.
constexpr int TooManyPixels = -1;

HeifOutcome DecodeFailure(const heif::Error& error) {
    if (error.code == heif::ErrorUnsupportedFeature &&
        error.subcode == heif::SuberrorUnsupportedCodec) {
        return HeifOutcome::NoDecoder;
    }
    if (error.code == heif::ErrorMemoryAllocation ||
        error.subcode == heif::SuberrorSecurityLimitExceeded) {
        return HeifOutcome::TooLarge;
    }
    return HeifOutcome::Damaged;
}

// Decodes the image of `source` (the photo itself where `whole`, which takes
// its turn among photos decoded whole) reduced for `shortSide` into
// result.image; gives libheif's error, or TooManyPixels.
heif::Error DecodeInto(const heif::Library& library, const heif::ImageHandle* source, bool whole,
                       qint64 maxWholePixels, int shortSide, HeifPhoto& result) {
    std::optional<WholeDecoding> turn;
    if (whole) {
        if (qint64{result.size.width()} * result.size.height() > maxWholePixels) {
            return {TooManyPixels, 0, nullptr};
        }
        ReturnLargeBuffersWhenFreed();
        turn.emplace();
    }

    const bool alpha = library.handleHasAlpha(source) != 0;
    heif::DecodingOptions* options = library.decodingOptionsAlloc();
    if (options != nullptr) {
        auto* known = reinterpret_cast<heif::DecodingOptionsPrefix*>(options);
        // Turns and mirrors stay applied, as by default; deeper colours
        // come as 8 bits like the rest.
        known->ignoreTransformations = 0;
        if (known->version >= 2) {
            known->convertHdrTo8Bit = 1;
        }
    }
    const auto decode = [&](int colorspace, int chroma, ImageOwner& decoded) {
        return library.decodeImage(source, &decoded.object, colorspace, chroma, options);
    };
    heif::Error error{heif::ErrorOk, 0, nullptr};
    // Luma and chroma as phones and encoders store them (4:2:0), where there
    // is no alpha to weigh the colours by: an RGB copy of a photo decoded
    // whole would take twice their memory. libheif converts other layouts;
    // where it cannot, the RGB it gives is taken instead, and its error.
    if (!alpha && library.imageColorspace != nullptr) {
        ImageOwner decoded{library};
        if (decode(heif::ColorspaceYCbCr, heif::Chroma420, decoded).code == heif::ErrorOk &&
            decoded.object != nullptr) {
            if (const std::optional<YCbCrPlanes> planes = Planes(library, decoded.object)) {
                result.image = ReduceYCbCr(*planes, shortSide);
            }
        }
    }
    if (result.image.isNull()) {
        ImageOwner decoded{library};
        error = decode(heif::ColorspaceRgb,
                       alpha ? heif::ChromaInterleavedRgba : heif::ChromaInterleavedRgb, decoded);
        if (error.code == heif::ErrorOk && decoded.object != nullptr) {
            int stride = 0;
            const std::uint8_t* pixels =
                library.planeReadonly(decoded.object, heif::ChannelInterleaved, &stride);
            const QSize size(library.imageWidth(decoded.object, heif::ChannelInterleaved),
                             library.imageHeight(decoded.object, heif::ChannelInterleaved));
            if (pixels == nullptr || size.isEmpty() || stride < size.width() * (alpha ? 4 : 3)) {
                error = {heif::ErrorDecoderPlugin, 0, nullptr};
            } else {
                result.image = ReduceInterleaved(pixels, stride, size, alpha, shortSide);
            }
        }
    }
    if (options != nullptr) {
        library.decodingOptionsFree(options);
    }
    return error;
}

} // namespace

bool IsHeifFile(const QByteArray& head) {
    return ReadBrands(head).heif;
}

bool IsAvifFile(const QByteArray& head) {
    return ReadBrands(head).av1;
}

bool IsHeicFile(const QByteArray& head) {
    const Brands brands = ReadBrands(head);
    return brands.heif && !brands.av1;
}

HeifPhoto ReadHeifPhoto(QFile& file, int thumbnailShortSide, int shortSide, qint64 maxWholePixels) {
    HeifPhoto result;
    result.av1 = ReadBrands(file.peek(256)).av1;
    const heif::Library* loaded = heif::LoadLibrary();
    if (loaded == nullptr) {
        result.outcome = HeifOutcome::NoLibrary;
        return result;
    }
    const heif::Library& library = *loaded;
    ContextOwner context{library, library.contextAlloc()};
    if (context.object == nullptr) {
        result.outcome = HeifOutcome::TooLarge;
        return result;
    }
    // libheif's own bound on the pixels of any image in the file, thumbnails
    // too, given as the side of a square.
    library.setMaximumImageSizeLimit(
        context.object, static_cast<int>(std::sqrt(static_cast<double>(maxWholePixels))));
    // The maker decodes two photos at once already.
    if (library.setMaxDecodingThreads != nullptr) {
        library.setMaxDecodingThreads(context.object, 1);
    }
    if (const heif::Error error =
            library.readFromReader(context.object, &FileReader, &file, nullptr);
        error.code != heif::ErrorOk) {
        result.outcome = error.code == heif::ErrorUnsupportedFiletype ? HeifOutcome::Unreadable
                                                                      : HeifOutcome::Damaged;
        return result;
    }
    HandleOwner primary{library};
    if (library.primaryImageHandle(context.object, &primary.object).code != heif::ErrorOk) {
        result.outcome = HeifOutcome::Damaged;
        return result;
    }
    result.size = HandleSize(library, primary.object);
    if (result.size.isEmpty()) {
        result.outcome = HeifOutcome::Damaged;
        return result;
    }

    HandleOwner thumbnail{library,
                          Thumbnail(library, primary.object, result.size, thumbnailShortSide)};
    const heif::ImageHandle* source =
        thumbnail.object != nullptr ? thumbnail.object : primary.object;
    heif::Error error =
        DecodeInto(library, source, source == primary.object, maxWholePixels, shortSide, result);
    // A damaged thumbnail of a whole photo: the photo itself is read, as the
    // crop editor reads it.
    if (source != primary.object && (error.code != heif::ErrorOk || result.image.isNull())) {
        source = primary.object;
        result.image = QImage();
        error = DecodeInto(library, source, true, maxWholePixels, shortSide, result);
    }
    if (error.code == TooManyPixels) {
        result.outcome = HeifOutcome::TooLarge;
        return result;
    }
    if (error.code != heif::ErrorOk) {
        result.outcome = DecodeFailure(error);
        return result;
    }
    if (result.image.isNull()) {
        result.outcome = HeifOutcome::TooLarge;
        return result;
    }
    QColorSpace colourSpace = ColourSpace(library, source);
    if (!colourSpace.isValid() && source != primary.object) {
        colourSpace = ColourSpace(library, primary.object);
    }
    result.image.setColorSpace(colourSpace);
    result.outcome = HeifOutcome::Decoded;
    return result;
}

PhotoRead ReadHeifFile(PhotoFile& photo, QImageReader*) {
    const int side = static_cast<int>(photo.decoded.wanted);
    const HeifPhoto read = photo.decoded.longer
                               ? ReadHeifPhoto(photo.file, side, side, MaxPhotoPixels)
                               : ReadHeifPhoto(photo.file, PictureSide, side, MaxPhotoPixels);
    switch (read.outcome) {
    case HeifOutcome::Decoded:
        return {read.image, {}, read.size};
    case HeifOutcome::NoLibrary:
        return Refused(PhotoProblemKind::NoHeifLibrary);
    case HeifOutcome::NoDecoder:
        return Refused({PhotoProblemKind::NoHeifDecoder, QSize(), 0, read.av1});
    case HeifOutcome::Damaged:
        return Refused(PhotoProblemKind::Damaged);
    case HeifOutcome::TooLarge:
        return Refused({PhotoProblemKind::TooLargeWhole, read.size});
    case HeifOutcome::Unreadable:
        break;
    }
    return Refused(PhotoProblemKind::Unreadable);
}

} // namespace tandolo
