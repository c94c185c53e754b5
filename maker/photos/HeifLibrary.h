#pragma once

#include <cstddef>
#include <cstdint>

// The few parts of libheif's C interface that the picture maker uses,
// declared here so that neither building nor starting the maker needs
// libheif: it is loaded at the first HEIF photo and only then. The values
// and layouts are those of libheif's stable interface.
namespace tandolo::heif {

struct Context;
struct ImageHandle;
struct Image;
struct DecodingOptions;

using ItemId = std::uint32_t;

struct Error {
    int code;
    int subcode;
    const char* message;
};

constexpr int ErrorOk = 0;
constexpr int ErrorUnsupportedFiletype = 3;
constexpr int ErrorUnsupportedFeature = 4;
constexpr int ErrorMemoryAllocation = 6;
constexpr int ErrorDecoderPlugin = 7;
constexpr int SuberrorUnsupportedCodec = 3000;
constexpr int SuberrorSecurityLimitExceeded = 1000;

constexpr int ColorspaceYCbCr = 0;
constexpr int ColorspaceRgb = 1;
constexpr int Chroma420 = 1;
constexpr int Chroma422 = 2;
constexpr int Chroma444 = 3;
constexpr int ChromaInterleavedRgb = 10;
constexpr int ChromaInterleavedRgba = 11;
constexpr int ChannelY = 0;
constexpr int ChannelCb = 1;
constexpr int ChannelCr = 2;
constexpr int ChannelInterleaved = 10;

constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return (std::uint32_t{static_cast<unsigned char>(a)} << 24) |
           (std::uint32_t{static_cast<unsigned char>(b)} << 16) |
           (std::uint32_t{static_cast<unsigned char>(c)} << 8) |
           std::uint32_t{static_cast<unsigned char>(d)};
}
constexpr std::uint32_t ColorProfileRIcc = FourCc('r', 'I', 'C', 'C');
constexpr std::uint32_t ColorProfileProf = FourCc('p', 'r', 'o', 'f');

enum class GrowStatus : int { SizeReached = 0, Timeout = 1, SizeBeyondEof = 2 };

// A file read through callbacks, version 1 of the interface.
struct Reader {
    int readerApiVersion;
    std::int64_t (*getPosition)(void* userdata);
    int (*read)(void* data, std::size_t size, void* userdata);
    int (*seek)(std::int64_t position, void* userdata);
    GrowStatus (*waitForFileSize)(std::int64_t targetSize, void* userdata);
};

// The start of the decoding options; the library allocates the whole
// structure and says by `version` which fields it has.
struct DecodingOptionsPrefix {
    std::uint8_t version;
    std::uint8_t ignoreTransformations;
    void (*startProgress)(int step, int maxProgress, void* userdata);
    void (*onProgress)(int step, int progress, void* userdata);
    void (*endProgress)(int step, void* userdata);
    void* progressUserdata;
    std::uint8_t convertHdrTo8Bit; // version 2
    std::uint8_t strictDecoding;   // version 3
};

// How luma and chroma relate to red, green and blue (the "nclx" colour
// description, version 1); only the leading fields are read.
struct ColourDescription {
    std::uint8_t version;
    int colourPrimaries;
    int transferCharacteristics;
    int matrixCoefficients;
    std::uint8_t fullRangeFlag;
};

// libheif's functions, resolved when it is loaded. The optional ones are
// null where the installed version lacks them.
struct Library {
    Error (*init)(void* params); // optional: loads the codec plug-ins
    Context* (*contextAlloc)();
    void (*contextFree)(Context*);
    void (*setMaximumImageSizeLimit)(Context*, int maximumWidth);
    void (*setMaxDecodingThreads)(Context*, int threads); // optional
    Error (*readFromReader)(Context*, const Reader*, void* userdata, const void* options);
    Error (*primaryImageHandle)(Context*, ImageHandle**);
    void (*handleRelease)(const ImageHandle*);
    int (*handleWidth)(const ImageHandle*);
    int (*handleHeight)(const ImageHandle*);
    int (*handleHasAlpha)(const ImageHandle*);
    int (*thumbnailCount)(const ImageHandle*);
    int (*thumbnailIds)(const ImageHandle*, ItemId* ids, int count);
    Error (*thumbnail)(const ImageHandle*, ItemId id, ImageHandle**);
    std::uint32_t (*colorProfileType)(const ImageHandle*);
    std::size_t (*rawColorProfileSize)(const ImageHandle*);
    Error (*rawColorProfile)(const ImageHandle*, void* data);
    DecodingOptions* (*decodingOptionsAlloc)();
    void (*decodingOptionsFree)(DecodingOptions*);
    Error (*decodeImage)(const ImageHandle*, Image**, int colorspace, int chroma,
                         const DecodingOptions*);
    void (*imageRelease)(const Image*);
    int (*imageWidth)(const Image*, int channel);
    int (*imageHeight)(const Image*, int channel);
    const std::uint8_t* (*planeReadonly)(const Image*, int channel, int* stride);
    // Optional: the decoded planes as the codec gives them.
    int (*imageColorspace)(const Image*);
    int (*imageChroma)(const Image*);
    int (*storageBits)(const Image*, int channel);
    int (*rangeBits)(const Image*, int channel);
    Error (*imageColourDescription)(const Image*, ColourDescription**);
    void (*colourDescriptionFree)(ColourDescription*);
};

// libheif (libheif.so.1), loaded and initialised at the first call and kept
// for the rest of the process; null where it is not installed or lacks a
// function the maker needs. Safe to call from several threads at once.
const Library* LoadLibrary();

} // namespace tandolo::heif
