#include "maker/photos/PixelReduction.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tandolo {

namespace {

// Red and blue's shares of luma; green has the rest.
struct LumaShares {
    double red;
    double blue;
};

// Matrix 0 stores green, blue and red as they are.
constexpr int IdentityMatrix = 0;

bool Shares(int matrix, LumaShares& shares) {
    switch (matrix) {
    case 1: // BT.709
        shares = {0.2126, 0.0722};
        return true;
    case 2: // unspecified: what libheif assumes too
    case 5: // BT.470 System B, G
    case 6: // BT.601
        shares = {0.299, 0.114};
        return true;
    case 4: // FCC
        shares = {0.30, 0.11};
        return true;
    case 7: // SMPTE 240M
        shares = {0.212, 0.087};
        return true;
    case 9: // BT.2020, non-constant luminance
        shares = {0.2627, 0.0593};
        return true;
    default:
        return false;
    }
}

template <typename Sample> unsigned At(const std::uint8_t* row, int x) {
    return reinterpret_cast<const Sample*>(row)[x];
}

// Sums of one plane's samples over each output column's span of samples.
template <typename Sample>
void AddRow(const std::uint8_t* row, const std::vector<int>& first, const std::vector<int>& end,
            std::vector<std::uint64_t>& sums) {
    for (std::size_t x = 0; x < sums.size(); ++x) {
        std::uint64_t sum = 0;
        for (int i = first[x]; i < end[x]; ++i) {
            sum += At<Sample>(row, i);
        }
        sums[x] += sum;
    }
}

int ToByte(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

template <typename Sample> QImage Reduce(const YCbCrPlanes& p, int shortSide) {
    const int k = ReductionFactor(p.size, shortSide);
    const int width = p.size.width() / k;
    const int height = p.size.height() / k;
    QImage reduced(width, height, QImage::Format_RGB32);
    LumaShares shares{};
    const bool identity = p.matrix == IdentityMatrix;
    if (reduced.isNull() || (!identity && !Shares(p.matrix, shares))) {
        return QImage();
    }
    // Each output column's span of luma samples and of chroma samples.
    const auto columns = static_cast<std::size_t>(width);
    std::vector<int> lumaFirst(columns), lumaEnd(columns), chromaFirst(columns), chromaEnd(columns);
    for (std::size_t x = 0; x < columns; ++x) {
        lumaFirst[x] = static_cast<int>(x) * k;
        lumaEnd[x] = lumaFirst[x] + k;
        chromaFirst[x] = lumaFirst[x] >> p.chromaShiftX;
        chromaEnd[x] = ((lumaEnd[x] - 1) >> p.chromaShiftX) + 1;
    }
    std::vector<std::uint64_t> lumaSums(columns), blueSums(columns), redSums(columns);

    // Samples as fractions: luma from 0 to 1, chroma from -0.5 to 0.5.
    const double scale = static_cast<double>(1U << (p.bits - 8));
    const double maximum = static_cast<double>((1U << p.bits) - 1);
    const double lumaZero = p.fullRange ? 0.0 : 16.0 * scale;
    const double lumaSpan = p.fullRange ? maximum : 219.0 * scale;
    const double chromaZero = identity ? lumaZero : 128.0 * scale;
    const double chromaSpan = identity ? lumaSpan : p.fullRange ? maximum : 224.0 * scale;
    const double green = 1.0 - shares.red - shares.blue;

    for (int y = 0; y < height; ++y) {
        std::fill(lumaSums.begin(), lumaSums.end(), 0);
        std::fill(blueSums.begin(), blueSums.end(), 0);
        std::fill(redSums.begin(), redSums.end(), 0);
        for (int row = y * k; row < (y + 1) * k; ++row) {
            AddRow<Sample>(p.luma + static_cast<std::ptrdiff_t>(row) * p.lumaStride, lumaFirst,
                           lumaEnd, lumaSums);
        }
        const int chromaFirstRow = (y * k) >> p.chromaShiftY;
        const int chromaEndRow = (((y + 1) * k - 1) >> p.chromaShiftY) + 1;
        for (int row = chromaFirstRow; row < chromaEndRow; ++row) {
            AddRow<Sample>(p.blue + static_cast<std::ptrdiff_t>(row) * p.blueStride, chromaFirst,
                           chromaEnd, blueSums);
            AddRow<Sample>(p.red + static_cast<std::ptrdiff_t>(row) * p.redStride, chromaFirst,
                           chromaEnd, redSums);
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        for (std::size_t x = 0; x < columns; ++x) {
            const double chromaCount = static_cast<double>(chromaEndRow - chromaFirstRow) *
                                       (chromaEnd[x] - chromaFirst[x]);
            const double luma =
                (static_cast<double>(lumaSums[x]) / (double{1.0} * k * k) - lumaZero) / lumaSpan;
            const double blue =
                (static_cast<double>(blueSums[x]) / chromaCount - chromaZero) / chromaSpan;
            const double red =
                (static_cast<double>(redSums[x]) / chromaCount - chromaZero) / chromaSpan;
            if (identity) {
                out[x] = qRgb(ToByte(red), ToByte(luma), ToByte(blue));
                continue;
            }
            const double r = luma + 2.0 * (1.0 - shares.red) * red;
            const double b = luma + 2.0 * (1.0 - shares.blue) * blue;
            const double g = (luma - shares.red * r - shares.blue * b) / green;
            out[x] = qRgb(ToByte(r), ToByte(g), ToByte(b));
        }
    }
    return reduced;
}

} // namespace

int ReductionFactor(QSize size, int shortSide) {
    return std::max(1, std::min(size.width(), size.height()) / std::max(1, shortSide));
}

QImage ReduceInterleaved(const std::uint8_t* pixels, int stride, QSize size, bool alpha,
                         int shortSide) {
    const int k = ReductionFactor(size, shortSide);
    const int width = size.width() / k;
    const int height = size.height() / k;
    const int channels = alpha ? 4 : 3;
    QImage reduced(width, height,
                   alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (reduced.isNull()) {
        return reduced;
    }
    const std::uint64_t count = std::uint64_t{static_cast<unsigned>(k)} * static_cast<unsigned>(k);
    // Per output pixel: red, green and blue weighted by alpha, and alpha.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = y * k; row < (y + 1) * k; ++row) {
            const std::uint8_t* in = pixels + static_cast<std::ptrdiff_t>(row) * stride;
            std::uint64_t* sum = sums.data();
            for (int x = 0; x < width; ++x, sum += 4) {
                for (int i = 0; i < k; ++i, in += channels) {
                    const unsigned a = alpha ? in[3] : 255U;
                    sum[0] += in[0] * a;
                    sum[1] += in[1] * a;
                    sum[2] += in[2] * a;
                    sum[3] += a;
                }
            }
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        const std::uint64_t* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 4) {
            const std::uint64_t scale = count * 255;
            out[x] = qRgba(static_cast<int>((sum[0] + scale / 2) / scale),
                           static_cast<int>((sum[1] + scale / 2) / scale),
                           static_cast<int>((sum[2] + scale / 2) / scale),
                           static_cast<int>((sum[3] + count / 2) / count));
        }
    }
    return reduced;
}

bool KnowsMatrix(int matrix) {
    LumaShares shares{};
    return matrix == IdentityMatrix || Shares(matrix, shares);
}

QImage ReduceYCbCr(const YCbCrPlanes& planes, int shortSide) {
    if (planes.bits < 8 || planes.bits > 16 || planes.size.isEmpty()) {
        return QImage();
    }
    return planes.storageBits > 8 ? Reduce<std::uint16_t>(planes, shortSide)
                                  : Reduce<std::uint8_t>(planes, shortSide);
}

} // namespace tandolo
