#include "picturefiles/RunLengthCheck.h"

namespace tandolo {

namespace {

// The escape codes that follow a zero count.
constexpr std::uint8_t EndOfLine = 0;
constexpr std::uint8_t EndOfBitmap = 1;
constexpr std::uint8_t Jump = 2;

} // namespace

const char* CheckRunLengthStream(std::span<const std::byte> stream, std::int32_t width,
                                 std::int32_t height, std::uint16_t bitCount) {
    const std::int64_t w = width;
    const std::int64_t h = height;
    std::int64_t x = 0;
    std::int64_t y = 0; // rows from the bottom
    std::size_t at = 0;
    std::size_t reads = 0; // calls the decoder makes to its input
    const auto next = [&] {
        ++reads;
        return std::to_integer<std::uint8_t>(stream[at++]);
    };
    const auto left = [&] { return stream.size() - at; };
    // Where the decoder stops, having made all the reads counted so far.
    const auto stop = [&]() -> const char* {
        return reads > MaxRunLengthReads ? "run-length data too long" : nullptr;
    };

    while (y < h) {
        if (reads > MaxRunLengthReads || left() == 0) {
            return stop();
        }
        const std::uint8_t count = next();
        if (count != 0) {
            // count pixels of one colour (8 bits) or two alternating ones (4 bits)
            if (left() == 0) {
                return "run-length data cut short";
            }
            next();
            if (x + count > w) {
                return "run-length data draws outside the picture";
            }
            x += count;
            continue;
        }
        if (left() == 0) {
            return "run-length data cut short";
        }
        const std::uint8_t code = next();
        switch (code) {
        case EndOfLine:
            x = 0;
            ++y;
            break;
        case EndOfBitmap:
            return stop();
        case Jump: {
            if (left() < 2) {
                return "run-length data cut short";
            }
            const std::uint8_t right = next();
            const std::uint8_t up = next();
            // A jump may end just right of the last column, as a run may.
            // The decoder puts it on the last column instead, which draws
            // nothing different since no run fits there. Further right or
            // above the top row it pulls jumps back inside.
            if (x + right > w || y + up >= h) {
                return "run-length data draws outside the picture";
            }
            x += right;
            y += up;
            break;
        }
        default: {
            // code pixels stored one by one, padded to a whole 16-bit word;
            // the decoder takes 8-bit ones in one read, 4-bit ones a byte
            // (two pixels) at a time
            const std::size_t bytes = bitCount == 8 ? code : (code + 1U) / 2U;
            const std::size_t padding = bytes & 1U;
            if (left() < bytes + padding) {
                return "run-length data cut short";
            }
            at += bytes + padding;
            reads += (bitCount == 8 ? 1 : bytes) + padding;
            if (x + code > w) {
                return "run-length data draws outside the picture";
            }
            x += code;
            break;
        }
        }
    }
    return stop();
}

} // namespace tandolo
