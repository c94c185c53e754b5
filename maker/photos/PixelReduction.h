#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

namespace tandolo {

// Reduces decoded pixels to a small RGB image by averaging squares of k x k
// pixels into one, k as large as leaves the short side at least `shortSide`,
// so a large decoded photo is never copied whole on its way to a picture.
int ReductionFactor(QSize size, int shortSide);

// Interleaved 8-bit RGB or RGBA; transparent pixels count less.
QImage ReduceInterleaved(const std::uint8_t* pixels, int stride, QSize size, bool alpha,
                         int shortSide);

// Luma and chroma planes as a video codec decodes them.
struct YCbCrPlanes {
    const std::uint8_t* luma = nullptr;
    int lumaStride = 0;
    const std::uint8_t* blue = nullptr; // Cb
    int blueStride = 0;
    const std::uint8_t* red = nullptr; // Cr
    int redStride = 0;
    QSize size;           // of the luma plane
    int chromaShiftX = 0; // 1 where chroma has half the columns
    int chromaShiftY = 0; // 1 where chroma has half the rows
    int storageBits = 8;  // 8, or 16 for deeper samples
    int bits = 8;         // the significant ones
    int matrix = 6;       // matrix coefficients as ITU-T H.273 numbers them
    bool fullRange = true;
};

// Whether ReduceYCbCr knows how the matrix turns the planes into RGB.
bool KnowsMatrix(int matrix);

// Averages luma and chroma over each square, then turns the averages into
// RGB: for a linear matrix that is the same as turning first, and it never
// holds an RGB copy of the whole photo.
QImage ReduceYCbCr(const YCbCrPlanes& planes, int shortSide);

} // namespace tandolo
