#include "maker/photos/HeifLibrary.h"

#include <dlfcn.h>

namespace tandolo::heif {

namespace {

// The soname of libheif 1.x, whose C interface has stayed compatible.
constexpr const char* LibraryName = "libheif.so.1";

template <typename Function> bool Resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

const Library* Load() {
    void* handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    static Library library;
    Library& l = library;
    const bool complete =
        Resolve(handle, "heif_context_alloc", l.contextAlloc) &&
        Resolve(handle, "heif_context_free", l.contextFree) &&
        Resolve(handle, "heif_context_set_maximum_image_size_limit", l.setMaximumImageSizeLimit) &&
        Resolve(handle, "heif_context_read_from_reader", l.readFromReader) &&
        Resolve(handle, "heif_context_get_primary_image_handle", l.primaryImageHandle) &&
        Resolve(handle, "heif_image_handle_release", l.handleRelease) &&
        Resolve(handle, "heif_image_handle_get_width", l.handleWidth) &&
        Resolve(handle, "heif_image_handle_get_height", l.handleHeight) &&
        Resolve(handle, "heif_image_handle_has_alpha_channel", l.handleHasAlpha) &&
        Resolve(handle, "heif_image_handle_get_number_of_thumbnails", l.thumbnailCount) &&
        Resolve(handle, "heif_image_handle_get_list_of_thumbnail_IDs", l.thumbnailIds) &&
        Resolve(handle, "heif_image_handle_get_thumbnail", l.thumbnail) &&
        Resolve(handle, "heif_image_handle_get_color_profile_type", l.colorProfileType) &&
        Resolve(handle, "heif_image_handle_get_raw_color_profile_size", l.rawColorProfileSize) &&
        Resolve(handle, "heif_image_handle_get_raw_color_profile", l.rawColorProfile) &&
        Resolve(handle, "heif_decoding_options_alloc", l.decodingOptionsAlloc) &&
        Resolve(handle, "heif_decoding_options_free", l.decodingOptionsFree) &&
        Resolve(handle, "heif_decode_image", l.decodeImage) &&
        Resolve(handle, "heif_image_release", l.imageRelease) &&
        Resolve(handle, "heif_image_get_width", l.imageWidth) &&
        Resolve(handle, "heif_image_get_height", l.imageHeight) &&
        Resolve(handle, "heif_image_get_plane_readonly", l.planeReadonly);
    if (!complete) {
        dlclose(handle);
        return nullptr;
    }
    Resolve(handle, "heif_init", l.init);
    Resolve(handle, "heif_context_set_max_decoding_threads", l.setMaxDecodingThreads);
    const bool planes =
        Resolve(handle, "heif_image_get_colorspace", l.imageColorspace) &&
        Resolve(handle, "heif_image_get_chroma_format", l.imageChroma) &&
        Resolve(handle, "heif_image_get_bits_per_pixel", l.storageBits) &&
        Resolve(handle, "heif_image_get_bits_per_pixel_range", l.rangeBits) &&
        Resolve(handle, "heif_image_get_nclx_color_profile", l.imageColourDescription) &&
        Resolve(handle, "heif_nclx_color_profile_free", l.colourDescriptionFree);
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
