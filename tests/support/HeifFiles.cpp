#include "support/HeifFiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace tandolo::test {

namespace {

heif_image* HeifImage(const QImage& source) {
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
        std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * stride, rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 3);
    }
    return image;
}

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
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(file.orientation);

    heif_image* image = HeifImage(file.stored);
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
        EXPECT_NE(thumbnailHandle, nullptr) << "the image is no larger than the thumbnail";
        if (thumbnailHandle != nullptr) {
            heif_image_handle_release(thumbnailHandle);
        }
        heif_image_release(thumbnail);
    }
    QByteArray bytes;
    heif_writer writer = {1, &Append};
    EXPECT_EQ(heif_context_write(context, &writer, &bytes).code, heif_error_Ok);

    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

} // namespace tandolo::test
