/*
 * Builds HEIC or AVIF files in memory through libheif for tests. A QImage is copied into a libheif
 * image, at 8 bits as one interleaved RGB plane and deeper as three separate 16-bit planes, then
 * encoded with the settings in HeifFile. HeifEncoded allocates the context, encoder, options and
 * optional colour description, encodes the main image and any thumbnail, writes through a callback
 * that appends to a QByteArray, and then releases everything. Failed libheif calls are reported
 * through EXPECT_EQ rather than ending the function, so the calling test fails but still gets
 * bytes back.
 */
#include "support/HeifFiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace tandolo::test {

namespace {

// Planar RGB with more than 8 bits a sample, the low bits copying the high.
heif_image* DeepHeifImage(const QImage& source, int bits) {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    EXPECT_EQ(
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_444, &image)
            .code,
        heif_error_Ok);
    // c also picks the byte within each RGB888 pixel, so the R, G and B planes take bytes 0, 1 and
    // 2.
    const heif_channel channels[] = {heif_channel_R, heif_channel_G, heif_channel_B};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(heif_image_add_plane(image, channels[c], rgb.width(), rgb.height(), bits).code,
                  heif_error_Ok);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, channels[c], &stride);
        for (int y = 0; y < rgb.height(); ++y) {
            auto* out =
                reinterpret_cast<uint16_t*>(plane + static_cast<std::ptrdiff_t>(y) * stride);
            const uchar* in = rgb.constScanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                const unsigned value = in[3 * x + c];
                // Example with bits = 10: 0xFF gives 0x3FC | 0x3 = 0x3FF and 0x80 gives 0x200 |
                // 0x2 = 0x202, so 0 and 255 reach both ends of the 10-bit range.
                out[x] = static_cast<uint16_t>((value << (bits - 8)) | (value >> (16 - bits)));
            }
        }
    }
    return image;
}

// bits defaults to 8, the depth used for thumbnails.
heif_image* HeifImage(const QImage& source, int bits = 8) {
    if (bits > 8) {
        return DeepHeifImage(source, bits);
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    EXPECT_EQ(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                                heif_chroma_interleaved_RGB, &image)
                  .code,
              heif_error_Ok);
    EXPECT_EQ(
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code,
        heif_error_Ok);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y) {
        // Rows are copied one at a time because both the plane's stride and the QImage's line
        // length may exceed width × 3.
        std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * stride, rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 3);
    }
    return image;
}

// The writer callback: the void pointer passed to heif_context_write arrives here as the
// QByteArray to append to, and returning heif_error_Ok lets the write go on.
heif_error Append(heif_context*, const void* data, size_t size, void* bytes) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data),
                                            static_cast<qsizetype>(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

} // namespace

QByteArray HeifEncoded(const HeifFile& file) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(heif_context_get_encoder_for_format(
                  context, file.av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder)
                  .code,
              heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    // The fastest settings; the pictures are plain.
    heif_encoder_set_parameter(encoder, file.av1 ? "speed" : "preset",
                               file.av1 ? "9" : "ultrafast");
    // A null chroma leaves the encoder's own layout.
    if (file.chroma != nullptr) {
        heif_encoder_set_parameter(encoder, "chroma", file.chroma);
    }
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(file.orientation);
    heif_color_profile_nclx* description = nullptr;
    // A negative matrix writes no description; otherwise the one description is put in the options
    // and also set on the image.
    if (file.matrix >= 0) {
        description = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_matrix_coefficients(description,
                                                        static_cast<uint16_t>(file.matrix));
        description->full_range_flag = file.fullRange ? 1 : 0;
        options->output_nclx_profile = description;
        // Otherwise libheif leaves the description out of the file.
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }

    heif_image* image = HeifImage(file.stored, file.bits);
    if (description != nullptr) {
        heif_image_set_nclx_color_profile(image, description);
    }
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, image, encoder, options, &handle).code,
              heif_error_Ok);
    if (!file.thumbnail.isNull()) {
        heif_image* thumbnail = HeifImage(file.thumbnail);
        heif_image_handle* thumbnailHandle = nullptr;
        EXPECT_EQ(heif_context_encode_thumbnail(context, thumbnail, handle, encoder, options,
                                                file.thumbnailSide, &thumbnailHandle)
                      .code,
                  heif_error_Ok);
        // A missing handle fails the test but is not released.
        EXPECT_NE(thumbnailHandle, nullptr) << "the image is no larger than the thumbnail";
        if (thumbnailHandle != nullptr) {
            heif_image_handle_release(thumbnailHandle);
        }
        heif_image_release(thumbnail);
    }
    QByteArray bytes;
    // The leading 1 is the writer API version field of libheif's writer struct.
    heif_writer writer = {1, &Append};
    EXPECT_EQ(heif_context_write(context, &writer, &bytes).code, heif_error_Ok);

    // Handles and images are released first, then the options and the description they refer to,
    // then the encoder and the context.
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoding_options_free(options);
    if (description != nullptr) {
        heif_nclx_color_profile_free(description);
    }
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

} // namespace tandolo::test
