#pragma once

#include <QByteArray>

namespace tandolo {

// As many of a JPEG photo's first bytes as can hold its Exif data: the
// segment that carries it is at most 64 KiB and comes near the start.
inline constexpr qsizetype ExifSearchBytes = 192 * 1024;

// The small JPEG that cameras and phones store in a photo's Exif data
// (its second image file directory), as bytes; empty where there is none,
// or where its record points anywhere but into the Exif data itself.
// `start` is the photo's first bytes (ExifSearchBytes or fewer).
QByteArray ExifThumbnail(const QByteArray& start);

} // namespace tandolo
