#pragma once

#include <QByteArray>
#include <string>

namespace tandolo::test {

// Runs one file's bytes through DecodeBitmap, the game's path from bytes to
// picture, and says what went wrong, or nothing when all of this holds:
// - a file the header check refuses never reaches the image decoder and
//   comes back as no picture with the check's reason;
// - a file it accepts decodes, to the part a field shows of the size the
//   header gives (at most 84 x 84 from the top-left), RGB32 or, when the
//   header names an alpha channel, premultiplied ARGB32;
// - a second read gives the same picture;
// - a read makes the toolkit print nothing;
// - no read takes more than a second of processor time.
std::string CheckDecodeProperties(const QByteArray& bytes);

} // namespace tandolo::test
