/*
 * Reduces a picture to palette indices for the file writers. Quantise converts the picture to
 * ARGB32, sizes a row-major index vector, and gives each pixel the palette entry with the smallest
 * squared RGB distance. When the source has an alpha channel, a parallel flag vector marks pixels
 * whose alpha is below 128; they keep index 0. At and IsTransparent read these vectors without
 * checking coordinates.
 */
#include "picturefiles/IndexedImage.h"

#include <QImage>
#include <cstddef>
#include <limits>

namespace tandolo {

namespace {

std::size_t PixelIndex(int width, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

// Pure red 0xFF0000 against black gives 255² = 65025.
int SquaredDistance(std::uint32_t a, QRgb b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - qRed(b);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - qGreen(b);
    const int db = static_cast<int>(a & 0xFF) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

std::uint8_t Nearest(const Palette& palette, QRgb colour) {
    std::uint8_t best = 0;
    // With an empty palette, the loop never runs and index 0 is returned.
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int distance = SquaredDistance(palette[i], colour);
        // The strict comparison means a tie goes to the lower index.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

} // namespace

std::uint8_t IndexedImage::At(int x, int y) const {
    return indices[PixelIndex(width, x, y)];
}

bool IndexedImage::IsTransparent(int x, int y) const {
    return !transparent.empty() && transparent[PixelIndex(width, x, y)];
}

IndexedImage Quantise(const QImage& image, const Palette& palette) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    IndexedImage result;
    result.width = argb.width();
    result.height = argb.height();
    result.palette = palette;
    // PixelIndex at x = 0, y = height is width × height, the pixel count.
    result.indices.resize(PixelIndex(result.width, 0, result.height));
    if (image.hasAlphaChannel()) {
        result.transparent.resize(result.indices.size());
    }
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            const std::size_t i = PixelIndex(result.width, x, y);
            if (!result.transparent.empty() && qAlpha(pixel) < 128) {
                result.transparent[i] = true;
                continue;
            }
            result.indices[i] = Nearest(palette, pixel);
        }
    }
    return result;
}

} // namespace tandolo
