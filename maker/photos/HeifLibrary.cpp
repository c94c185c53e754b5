#include "maker/photos/HeifLibrary.h"

#include "platform/SharedLibrary.h"

namespace tandolo::heif {

namespace {

// The soname of libheif 1.x, whose C interface has stayed compatible.
constexpr const char* LibraryName = "libheif.so.1";

const Library* Load() {
    const SharedLibrary handle(LibraryName);
    if (!handle.Opened()) {
        return nullptr;
    }
    static Library library;
    Library& l = library;
    const bool complete =
        handle.Resolve("heif_context_alloc", l.contextAlloc) &&
        handle.Resolve("heif_context_free", l.contextFree) &&
        handle.Resolve("heif_context_set_maximum_image_size_limit", l.setMaximumImageSizeLimit) &&
        handle.Resolve("heif_context_read_from_reader", l.readFromReader) &&
        handle.Resolve("heif_context_get_primary_image_handle", l.primaryImageHandle) &&
        handle.Resolve("heif_image_handle_release", l.handleRelease) &&
        handle.Resolve("heif_image_handle_get_width", l.handleWidth) &&
        handle.Resolve("heif_image_handle_get_height", l.handleHeight) &&
        handle.Resolve("heif_image_handle_has_alpha_channel", l.handleHasAlpha) &&
        handle.Resolve("heif_image_handle_get_number_of_thumbnails", l.thumbnailCount) &&
        handle.Resolve("heif_image_handle_get_list_of_thumbnail_IDs", l.thumbnailIds) &&
        handle.Resolve("heif_image_handle_get_thumbnail", l.thumbnail) &&
        handle.Resolve("heif_image_handle_get_color_profile_type", l.colorProfileType) &&
        handle.Resolve("heif_image_handle_get_raw_color_profile_size", l.rawColorProfileSize) &&
        handle.Resolve("heif_image_handle_get_raw_color_profile", l.rawColorProfile) &&
        handle.Resolve("heif_decoding_options_alloc", l.decodingOptionsAlloc) &&
        handle.Resolve("heif_decoding_options_free", l.decodingOptionsFree) &&
        handle.Resolve("heif_decode_image", l.decodeImage) &&
        handle.Resolve("heif_image_release", l.imageRelease) &&
        handle.Resolve("heif_image_get_width", l.imageWidth) &&
        handle.Resolve("heif_image_get_height", l.imageHeight) &&
        handle.Resolve("heif_image_get_plane_readonly", l.planeReadonly);
    if (!complete) {
        return nullptr;
    }
    handle.Resolve("heif_init", l.init);
    handle.Resolve("heif_context_set_max_decoding_threads", l.setMaxDecodingThreads);
    const bool planes =
        handle.Resolve("heif_image_get_colorspace", l.imageColorspace) &&
        handle.Resolve("heif_image_get_chroma_format", l.imageChroma) &&
        handle.Resolve("heif_image_get_bits_per_pixel", l.storageBits) &&
        handle.Resolve("heif_image_get_bits_per_pixel_range", l.rangeBits) &&
        handle.Resolve("heif_image_get_nclx_color_profile", l.imageColourDescription) &&
        handle.Resolve("heif_nclx_color_profile_free", l.colourDescriptionFree);
    if (!planes) {
        l.imageColorspace = nullptr;
    }
    // Versions with codec plug-ins load them here; it stays initialised,
    // and loaded, for the rest of the process.
    if (l.init != nullptr && l.init(nullptr).code != ErrorOk) {
        return nullptr;
    }
    return &library;
}

} // namespace

const Library* LoadLibrary() {
    static const Library* const library = Load();
    return library;
}

} // namespace tandolo::heif
