#pragma once

#include <QtGlobal>

namespace tandolo {

// Bounds that keep a hostile or absurd file from costing much memory or time.
// A 12-megapixel phone photo is far below them. Formats whose decoder cannot
// scale are decoded whole, at four or eight bytes a pixel. The JPEG decoder
// scales while decoding, to an eighth at most, so a JPEG of any size the
// format allows needs little, unless it is progressive: then the decoder
// holds all its coefficients at once, two bytes for each sample.
inline constexpr qint64 MaxPhotoFileBytes = qint64{256} << 20;
inline constexpr qint64 MaxPhotoPixels = 64'000'000;
inline constexpr qint64 MaxDecodedBytes = qint64{256} << 20;
inline constexpr qint64 MaxScaledJpegBytes = qint64{24} << 20;
// From this many decoded bytes on a photo waits for its turn to be decoded.
inline constexpr qint64 LargeDecodeBytes = qint64{16} << 20;
// Qt's own fence for every image a decoder allocates, for the whole process.
inline constexpr int AllocationLimitMegabytes = 256;

} // namespace tandolo
