#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tandolo {

// The most reads the decoder may make from one run-length stream. It reads
// a stream a byte or two at a time, a few tens of nanoseconds each, so this
// bounds the time one picture can take however long the file is. An 80 x 80
// picture needs at most about 13000.
inline constexpr std::size_t MaxRunLengthReads = 64 * 1024;

// Walks an 8-bit or 4-bit run-length stream of a width x height picture
// (height > 0, rows bottom-up) as the bitmap decoder reads it, up to where
// the decoder stops: the end-of-bitmap code, the end of the top row, or the
// end of the data. Returns nullptr when the decoder reads only whole codes
// from it and draws only inside the picture; otherwise a short reason.
//
// The decoder fills a run whose colour byte is missing, or a jump whose
// offsets are missing, with bytes it never read, and a literal run cut short
// fails the whole read. Runs past the right edge it cuts off in the bottom
// row but lets spill into the row below elsewhere, and a cut literal run
// makes it read the rest of the stream out of step; jumps past an edge it
// pulls back inside. None of that is a picture, so all of it is refused.
// A stream that simply ends between codes is fine: the pixels it leaves out
// keep the colour they had before the decoder started.
const char* CheckRunLengthStream(std::span<const std::byte> stream, std::int32_t width,
                                 std::int32_t height, std::uint16_t bitCount);

} // namespace tandolo
