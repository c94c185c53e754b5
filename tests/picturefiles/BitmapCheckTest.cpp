// The header check that stands between a picture file and the decoder.
#include "picturefiles/BitmapCheck.h"

#include "picturefiles/RunLengthCheck.h"
#include "support/RawBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <string>
#include <vector>

namespace tandolo {
namespace {

using test::BuildBitmap;
using test::BuildRunLength;
using test::PutU16;
using test::PutU32;
using test::RawBitmap;
using Bytes = std::vector<std::byte>;

// Views the whole vector as a span of bytes, which is the only form CheckBitmap is given here.
BitmapCheckResult Check(const Bytes& file) {
    return CheckBitmap(std::span<const std::byte>(file.data(), file.size()));
}

// An 8-bit run-length file (compression 1) whose stream draws a run of 80 pixels of colour 1 into
// the bottom row and then ends with 0, 1; the rest of the rows are never drawn, and the file is
// still accepted.
Bytes RunLength8(std::int32_t height) {
    RawBitmap raw;
    raw.bitCount = 8;
    raw.compression = 1;
    raw.height = height;
    raw.pixels = {std::byte{80}, std::byte{1}, std::byte{0}, std::byte{1}}; // one row, end
    return BuildBitmap(raw);
}

// count filler bytes, each 0x11, used as the pixel data by rows that set it themselves.
Bytes Pixels(std::size_t count) {
    return Bytes(count, std::byte{0x11});
}

// Builds the file first and then writes one 4-byte value at byte offset at, so every other field
// stays as the builder wrote it.
Bytes WithMask(RawBitmap raw, std::size_t at, std::uint32_t mask) {
    Bytes file = BuildBitmap(raw);
    PutU32(file, at, mask);
    return file;
}

// file is a function, so each test run builds its own bytes from scratch.
struct Case {
    const char* name;
    std::function<Bytes()> file;
    const char* problem; // nullptr: accepted
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

class HeaderCases : public ::testing::TestWithParam<Case> {};

// On a refusal the message is compared by content with EXPECT_STREQ; ASSERT_FALSE stops the test
// first if the file was accepted.
TEST_P(HeaderCases, AcceptsSoundFilesAndNamesWhatIsWrongWithOthers) {
    const Case& row = GetParam();
    const BitmapCheckResult result = Check(row.file());
    if (row.problem == nullptr) {
        EXPECT_TRUE(result.Ok()) << result.problem;
    } else {
        ASSERT_FALSE(result.Ok());
        EXPECT_STREQ(result.problem, row.problem);
    }
}

// The rows up to TrailingBytes must be accepted; each row after them must be refused with exactly
// the message it names.
const Case headerCases[] = {
    {"FourBit80x80", [] { return BuildBitmap({}); }, nullptr},
    {"OneBit", [] { return BuildBitmap({.bitCount = 1}); }, nullptr},
    {"EightBitTopDown", [] { return BuildBitmap({.height = -80, .bitCount = 8}); }, nullptr},
    {"TwentyFourBit", [] { return BuildBitmap({.bitCount = 24}); }, nullptr},
    {"SixteenBitFields", [] { return BuildBitmap({.bitCount = 16, .compression = 3}); }, nullptr},
    {"ThirtyTwoBitV5",
     [] { return BuildBitmap({.bitCount = 32, .compression = 3, .headerSize = 124}); }, nullptr},
    {"Os2CoreHeader", [] { return BuildBitmap({.bitCount = 8, .headerSize = 12}); }, nullptr},
    {"ShortPalette", [] { return BuildBitmap({.bitCount = 8, .coloursUsed = 16}); }, nullptr},
    {"RunLength8", [] { return RunLength8(80); }, nullptr},
    {"OddWidth", [] { return BuildBitmap({.width = 81, .height = 3, .bitCount = 24}); }, nullptr},
    // Many real files carry wrong stored sizes; the decoder does not need them.
    {"WrongFileSizeField",
     [] {
         // Offset 2 is the stored file size; here it claims 1000 bytes more than the file has.
         Bytes file = BuildBitmap({});
         PutU32(file, 2, static_cast<std::uint32_t>(file.size()) + 1000);
         return file;
     },
     nullptr},
    {"WrongImageSizeField",
     [] {
         // Offset 34 is the stored image size; 6 is far below the real pixel data.
         Bytes file = BuildBitmap({});
         PutU32(file, 34, 6);
         return file;
     },
     nullptr},
    {"Os2BitFields",
     [] { return BuildBitmap({.bitCount = 16, .compression = 3, .headerSize = 64}); }, nullptr},
    {"AlphaMaskOfAllOnesUnused",
     [] { return BuildBitmap({.bitCount = 32, .headerSize = 124, .alphaMask = 0xFFFFFFFFU}); },
     nullptr},
    {"Photo640x480", [] { return BuildBitmap({.width = 640, .height = 480, .bitCount = 24}); },
     nullptr},
    {"LargestPicture",
     [] { return BuildBitmap({.width = 640, .height = -480, .bitCount = 32, .compression = 3}); },
     nullptr},
    {"TrailingBytes",
     [] {
         // The added bytes after the pixel data are zeros from resize.
         Bytes file = BuildBitmap({});
         file.resize(file.size() + 100);
         return file;
     },
     nullptr},

    {"Empty", [] { return Bytes(); }, "not a Windows bitmap"},
    {"PngSignature",
     [] {
         // Overwrites the first eight bytes, the two-byte signature among them.
         Bytes file = BuildBitmap({});
         const char png[] = "\x89PNG\r\n\x1a\n";
         std::memcpy(file.data(), png, 8);
         return file;
     },
     "not a Windows bitmap"},
    {"OnlyTheSignature",
     [] {
         // A bare signature is reported as cut short, while an empty file is not a bitmap at all,
         // so the signature is checked before the length.
         return Bytes{std::byte{'B'}, std::byte{'M'}};
     },
     "file cut short"},
    {"HeaderCutShort",
     [] {
         // 30 bytes end inside the 40-byte header that starts at offset 14.
         Bytes file = BuildBitmap({});
         file.resize(30);
         return file;
     },
     "file cut short"},
    {"HeaderSize52",
     [] {
         // Offset 14 holds the header size; 52 is not among the sizes accepted here (12, 40, 64,
         // 108 and 124).
         Bytes file = BuildBitmap({});
         PutU32(file, 14, 52);
         return file;
     },
     "unsupported bitmap header"},
    {"AbsurdHeaderSize",
     [] {
         // Refused as unsupported and not as cut short, so the size's value is checked before
         // anything that far into the file is read.
         Bytes file = BuildBitmap({});
         PutU32(file, 14, 0xFFFFFFF0U);
         return file;
     },
     "unsupported bitmap header"},
    {"TwoPlanes",
     [] {
         // The 16-bit plane count at offset 26.
         Bytes file = BuildBitmap({});
         PutU16(file, 26, 2);
         return file;
     },
     "bad plane count"},
    {"TwoBit", [] { return BuildBitmap({.bitCount = 2}); }, "unsupported bit depth"},
    {"ZeroBit", [] { return BuildBitmap({.bitCount = 0, .pixels = Pixels(100)}); },
     "unsupported bit depth"},
    {"JpegCompression", [] { return BuildBitmap({.bitCount = 24, .compression = 4}); },
     "unsupported compression"},
    {"RunLength8On4Bit", [] { return BuildBitmap({.bitCount = 4, .compression = 1}); },
     "unsupported compression"},
    {"ZeroWidth", [] { return BuildBitmap({.width = 0}); }, "bad picture size"},
    {"NegativeWidth", [] { return BuildBitmap({.width = -80, .pixels = Pixels(3200)}); },
     "bad picture size"},
    {"ZeroHeight", [] { return BuildBitmap({.height = 0, .pixels = Pixels(100)}); },
     "bad picture size"},
    {"Claims5600x5600",
     [] { return BuildBitmap({.width = 5600, .height = 5600, .pixels = Pixels(3000)}); },
     "picture too large"},
    {"OnePixelTooMany", [] { return BuildBitmap({.width = 640, .height = 481, .bitCount = 1}); },
     "picture too large"},
    {"Claims100000x80", [] { return BuildBitmap({.width = 100000, .pixels = Pixels(3000)}); },
     "picture too large"},
    {"LowestHeight", [] { return BuildBitmap({.height = INT32_MIN, .pixels = Pixels(3000)}); },
     "picture too large"},
    {"RunLengthTopDown", [] { return RunLength8(-80); }, "run-length picture stored top-down"},
    {"PaletteOf300", [] { return BuildBitmap({.bitCount = 8, .coloursUsed = 300}); },
     "palette too large"},
    {"PaletteCutShort",
     [] {
         // An 8-bit palette needs 256 four-byte entries, 1024 bytes; only 100 of them are left.
         Bytes file = BuildBitmap({.bitCount = 8});
         file.resize(14 + 40 + 100);
         return file;
     },
     "file cut short"},
    // As the check used to expect OS/2 2.x bit fields; the decoder would take
    // the masks from the pixels.
    {"Os2BitFieldsWithoutMasks",
     [] {
         // With no masks after the 64-byte header, the pixel offset points where the masks would
         // be read.
         return BuildBitmap(
             {.bitCount = 16, .compression = 3, .headerSize = 64, .masksAfterHeader = false});
     },
     "colour masks overlap the pixel data"},
    {"MasksCutShort",
     [] {
         // Three 4-byte masks follow the 40-byte header, 12 bytes, but only 8 of them are left.
         Bytes file = BuildBitmap({.bitCount = 32, .compression = 3});
         file.resize(14 + 40 + 8);
         return file;
     },
     "file cut short"},
    {"GreenMaskOfAllOnes",
     [] { return WithMask({.bitCount = 16, .compression = 3}, 58, 0xFFFFFFFFU); },
     "bad colour masks"},
    {"Os2BlueMaskOfAllOnes",
     [] { return WithMask({.bitCount = 32, .compression = 3, .headerSize = 64}, 86, 0xFFFFFFFFU); },
     "bad colour masks"},
    {"AlphaMaskOfAllOnes",
     [] {
         // The same all-ones alpha mask passes in AlphaMaskOfAllOnesUnused, which keeps the
         // default compression 0 and so reads no masks.
         return BuildBitmap(
             {.bitCount = 32, .compression = 3, .headerSize = 108, .alphaMask = 0xFFFFFFFFU});
     },
     "bad colour masks"},
    {"PixelOffsetInsidePalette",
     [] {
         // Offset 10 is the pixel offset; 14 + 40 + 8 lies inside the 16-entry, 64-byte palette of
         // the default 4-bit file.
         Bytes file = BuildBitmap({});
         PutU32(file, 10, 14 + 40 + 8);
         return file;
     },
     "palette overlaps the pixel data"},
    {"PixelOffsetInsideHeader",
     [] {
         // A 24-bit file has no palette, so offset 20 lies inside the 54 bytes of the two headers.
         Bytes file = BuildBitmap({.bitCount = 24});
         PutU32(file, 10, 20);
         return file;
     },
     "pixel data overlaps the header"},
    {"PixelOffsetPastTheEnd",
     [] {
         // An offset equal to the size leaves no pixel byte at all.
         Bytes file = BuildBitmap({});
         PutU32(file, 10, static_cast<std::uint32_t>(file.size()));
         return file;
     },
     "no pixel data"},
    {"PixelDataOneByteShort",
     [] {
         // Drops the last byte of the pixel data.
         Bytes file = BuildBitmap({});
         file.pop_back();
         return file;
     },
     "file cut short"},
    {"HugeFile", [] { return Bytes(MaxBitmapFileBytes + 1, std::byte{'B'}); }, "file too large"},
};

// Each test is named after its row, as in HeaderCases/Files.OneBit.
INSTANTIATE_TEST_SUITE_P(Files, HeaderCases, ::testing::ValuesIn(headerCases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

// Run-length streams, walked as the decoder reads them. Unless a row says
// otherwise the picture is 4 x 2 pixels.
struct StreamCase {
    const char* name;
    std::uint16_t bitCount;
    std::vector<int> stream;
    const char* problem; // nullptr: accepted
    // Defaults for the rows that set no size: 4 pixels wide, 2 rows high.
    std::int32_t width = 4;
    std::int32_t height = 2;
};

void PrintTo(const StreamCase& row, std::ostream* out) {
    *out << row.name;
}

// Compared by content through EXPECT_STREQ and std::string, not by address.
constexpr const char* CutShort = "run-length data cut short";
constexpr const char* Outside = "run-length data draws outside the picture";

// Read by the run-length rules: a count and a colour make a run, 0 0 ends a row, 0 1 ends the
// picture, 0 2 dx dy jumps, and 0 n with n of 3 or more is a literal padded to an even byte count;
// in WholeRows, 4 1 fills the bottom row, 0 0 moves up, 4 2 fills the top row and 0 1 ends.
const StreamCase streamCases[] = {
    // A run's colour byte or the rest of an escape missing at the end.
    {"RunWithoutColour", 8, {0x01}, CutShort, 1, 1},
    {"FourBitOddRunWithoutColour", 4, {0x03}, CutShort},
    {"EscapeAlone", 8, {4, 1, 0}, CutShort},
    {"JumpWithoutOffsets", 8, {0, 2}, CutShort},
    {"JumpWithoutUpOffset", 8, {0, 2, 1}, CutShort},
    {"LiteralCutShort", 8, {0, 3, 1, 2}, CutShort},
    {"LiteralWithoutPadding", 8, {0, 3, 1, 2, 3}, CutShort},
    {"FourBitLiteralWithoutPadding", 4, {0, 5, 0x12, 0x34, 0x50}, CutShort, 8, 1},
    // Whole codes.
    {"WholeRows", 8, {4, 1, 0, 0, 4, 2, 0, 1}, nullptr},
    {"LiteralWithPadding", 8, {0, 3, 1, 2, 3, 0, 0, 1}, nullptr},
    {"FourBitLiteralOfFivePadded", 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, nullptr, 8, 1},
    {"FourBitLiteralOfSevenUnpadded", 4, {0, 7, 0x12, 0x34, 0x56, 0x70, 0, 1}, nullptr, 8, 1},
    {"FourBitOddRun", 4, {3, 0x12, 0, 1}, nullptr},
    {"EndsBetweenCodes", 8, {2, 1, 0, 0, 1, 2}, nullptr},
    {"AnythingAfterTheEnd", 8, {4, 1, 0, 1, 7}, nullptr},
    {"AnythingAfterTheTopRow", 8, {4, 1, 0, 0, 4, 2, 0, 0, 9}, nullptr},
    {"JumpIntoTheTopRow", 8, {0, 2, 1, 1, 3, 1}, nullptr},
    {"JumpToTheRightEdge", 8, {2, 1, 0, 2, 2, 0, 0, 0, 4, 3}, nullptr},
    // Drawing or jumping outside the picture.
    {"RunPastTheRightEdge", 8, {5, 1}, Outside},
    {"RunsAddingUpPastTheEdge", 8, {2, 1, 3, 1}, Outside},
    {"RunPastTheEdgeOfAnUpperRow", 8, {0, 0, 5, 1}, Outside},
    {"LiteralPastTheRightEdge", 8, {0, 5, 1, 2, 3, 4, 5, 0}, Outside},
    {"FourBitLiteralPastTheEdge", 4, {0, 5, 0x12, 0x34, 0x50, 0}, Outside},
    {"RunAfterAJumpToTheEdge", 8, {0, 2, 4, 0, 1, 1}, Outside},
    {"JumpPastTheRightEdge", 8, {0, 2, 5, 0}, Outside},
    {"JumpPastTheTop", 8, {0, 2, 0, 2}, Outside},
};

class StreamCases : public ::testing::TestWithParam<StreamCase> {};

// The stream goes into a file of the row's size and bit count, and the result is judged as in
// HeaderCases.
TEST_P(StreamCases, AreAcceptedOnlyWhenTheDecoderReadsWholeCodesInsideThePicture) {
    const StreamCase& row = GetParam();
    const BitmapCheckResult result =
        Check(BuildRunLength(row.bitCount, row.width, row.height, row.stream));
    if (row.problem == nullptr) {
        EXPECT_TRUE(result.Ok()) << result.problem;
    } else {
        ASSERT_FALSE(result.Ok());
        EXPECT_STREQ(result.problem, row.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamCases, ::testing::ValuesIn(streamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& row) {
                             return std::string(row.param.name);
                         });

// Jumps that go nowhere cost the decoder four reads each and draw nothing,
// end-of-bitmap two: up to the limit they pass, past it they are refused.
TEST(BitmapCheck, BoundsTheReadsOfARunLengthStream) {
    // Each jump 0 2 0 0 costs four reads and moves nowhere; with n jumps plus the end the stream
    // costs 4n + 2 reads, so the three jump counts, with and without the end, fall on both sides
    // of MaxRunLengthReads.
    for (const bool ended : {false, true}) {
        for (const std::size_t jumps :
             {MaxRunLengthReads / 4 - 1, MaxRunLengthReads / 4, MaxRunLengthReads / 4 + 1}) {
            std::vector<int> stream;
            for (std::size_t i = 0; i < jumps; ++i) {
                stream.insert(stream.end(), {0, 2, 0, 0});
            }
            if (ended) {
                stream.insert(stream.end(), {0, 1});
            }
            const std::size_t reads = jumps * 4 + (ended ? 2 : 0);
            SCOPED_TRACE(std::to_string(reads) + " reads");
            const BitmapCheckResult result = Check(BuildRunLength(8, 1, 1, stream));
            if (reads <= MaxRunLengthReads) {
                EXPECT_TRUE(result.Ok()) << result.problem;
            } else {
                EXPECT_STREQ(result.problem, "run-length data too long");
            }
        }
    }
}

// A stream of whole codes that stay inside the picture, ended by
// end-of-bitmap: cut anywhere, it is accepted exactly when the cut falls
// between two codes.
RC_GTEST_PROP(BitmapCheck, AcceptsACutRunLengthStreamOnlyBetweenCodes, ()) {
    // Builds a stream of whole codes that stays inside the picture, tracking the cursor in x and y
    // and noting in between the offset after each code.
    const auto bits = *rc::gen::elementOf(std::vector<std::uint16_t>{4, 8});
    const auto width = *rc::gen::inRange<int>(1, 40);
    const auto height = *rc::gen::inRange<int>(1, 6);
    std::vector<int> stream;
    std::vector<std::size_t> between = {0};
    int x = 0;
    int y = 0;
    const auto codes = *rc::gen::inRange(0, 30);
    for (int i = 0; i < codes; ++i) {
        // Pixels left in the current row; a jump to x equal to width is allowed, so room can be 0.
        const int room = width - x;
        switch (*rc::gen::inRange(0, 4)) {
        case 0:
            // inRange excludes its upper bound, so count runs from 1 to room.
            if (room > 0) {
                const int count = *rc::gen::inRange(1, room + 1);
                stream.insert(stream.end(), {count, 0x35});
                x += count;
            }
            break;
        case 1:
            // Literals start at 3 pixels, as counts 0 to 2 after a zero are the other escapes;
            // four bits pack two pixels per byte and the byte count is padded to even, so 5 pixels
            // give 3 bytes plus one pad.
            if (room >= 3) {
                const int count = *rc::gen::inRange(3, room + 1);
                const int bytes = bits == 8 ? count : (count + 1) / 2;
                stream.insert(stream.end(), {0, count});
                stream.insert(stream.end(), static_cast<std::size_t>(bytes + bytes % 2), 0x53);
                x += count;
            }
            break;
        case 2: {
            // up stays below height - y, so the jump never leaves the top row behind.
            const int right = *rc::gen::inRange(0, room + 1);
            const int up = *rc::gen::inRange(0, height - y);
            stream.insert(stream.end(), {0, 2, right, up});
            x += right;
            y += up;
            break;
        }
        default:
            // A row end only while a row above is left; on the top row nothing is added.
            if (y + 1 < height) {
                stream.insert(stream.end(), {0, 0});
                x = 0;
                ++y;
            }
            break;
        }
        // Some cases add nothing, so only a real new code adds a boundary.
        if (stream.size() != between.back()) {
            between.push_back(stream.size());
        }
    }
    // The closing end-of-bitmap makes the full length a boundary too.
    stream.insert(stream.end(), {0, 1});
    between.push_back(stream.size());

    // The whole stream must pass before its cuts mean anything.
    RC_ASSERT(Check(BuildRunLength(bits, width, height, stream)).Ok());
    // Cuts run from 1 to the full length; 0 is never drawn, though it is listed as a boundary.
    const auto cut = *rc::gen::inRange<std::size_t>(1, stream.size() + 1);
    const std::vector<int> part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    const BitmapCheckResult result = Check(BuildRunLength(bits, width, height, part));
    const bool atBoundary = std::find(between.begin(), between.end(), cut) != between.end();
    // A cut inside a code must fail for exactly one reason, cut short; it cannot be Outside, as
    // every code before it stays inside the picture.
    RC_ASSERT(result.Ok() == atBoundary);
    if (!atBoundary) {
        RC_ASSERT(std::string(result.problem) == CutShort);
    }
}

TEST(BitmapCheck, ReportsTheHeaderOfAnAcceptedFile) {
    Bytes file = BuildBitmap({.height = -40, .bitCount = 8});
    // Offsets 2 and 34 get values that no real file of this size would carry.
    PutU32(file, 2, 0x12345678); // the stored sizes are reported as they stand
    PutU32(file, 34, 0x9ABCDEF0);
    const BitmapCheckResult result = Check(file);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.header.fileSize, 0x12345678U);
    EXPECT_EQ(result.header.headerSize, 40U);
    EXPECT_EQ(result.header.width, 80);
    EXPECT_EQ(result.header.height, -40);
    EXPECT_EQ(result.header.planes, 1);
    EXPECT_EQ(result.header.bitCount, 8);
    EXPECT_EQ(result.header.compression, 0U);
    EXPECT_EQ(result.header.imageSize, 0x9ABCDEF0U);
    // 8 bits with no colours-used count give 256 entries, so the pixels start at 14 + 40 + 1024.
    EXPECT_EQ(result.header.paletteEntries, 256U);
    EXPECT_EQ(result.header.pixelOffset, 14U + 40U + 1024U);
    EXPECT_EQ(result.header.rowStride, 80U);
    // 80 one-byte pixels per row times 40 rows, taken from the absolute value of the height -40.
    EXPECT_EQ(result.header.pixelDataSize, 80U * 40U);
}

// Rows are padded to whole 4-byte words; run-length streams have no rows.
TEST(BitmapCheck, ReportsTheRowLayout) {
    // 4 bits × 5 pixels is 20 bits, 3 bytes, padded to 4, times 2 rows is 8; 1 bit × 33 is 5
    // bytes, padded to 8, times 3 is 24; 24 bits × 7 is 21, padded to 24, times 3 is 72.
    const struct {
        const char* name;
        Bytes file;
        std::uint32_t paletteEntries;
        std::uint32_t rowStride;
        std::uint32_t pixelDataSize;
    } cases[] = {
        {"4 bits, half a byte of padding", BuildBitmap({.width = 5, .height = 2}), 16, 4, 8},
        {"4 bits, short palette", BuildBitmap({.width = 5, .height = 2, .coloursUsed = 2}), 2, 4,
         8},
        {"1 bit, 33 pixels", BuildBitmap({.width = 33, .height = 3, .bitCount = 1}), 2, 8, 24},
        {"24 bits, top-down", BuildBitmap({.width = 7, .height = -3, .bitCount = 24}), 0, 24, 72},
        {"OS/2 core header",
         BuildBitmap({.width = 3, .height = 2, .bitCount = 8, .headerSize = 12}), 256, 4, 8},
        {"run-length", RunLength8(80), 256, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BitmapCheckResult result = Check(c.file);
        ASSERT_TRUE(result.Ok()) << result.problem;
        EXPECT_EQ(result.header.paletteEntries, c.paletteEntries);
        EXPECT_EQ(result.header.rowStride, c.rowStride);
        EXPECT_EQ(result.header.pixelDataSize, c.pixelDataSize);
    }
}

// Any cut through an uncompressed file, header or pixels, is refused.
RC_GTEST_PROP(BitmapCheck, RefusesEveryTruncationOfAnUncompressedFile, ()) {
    // The cut runs from 0 to one short of the size, so every shorter prefix is tried, the empty
    // one included.
    const auto bits = *rc::gen::elementOf(std::vector<std::uint16_t>{1, 4, 8, 16, 24, 32});
    const auto width = *rc::gen::inRange<std::int32_t>(1, 100);
    const auto height = *rc::gen::inRange<std::int32_t>(1, 40);
    const Bytes whole = BuildBitmap({.width = width, .height = height, .bitCount = bits});
    RC_ASSERT(Check(whole).Ok());
    const auto cut = *rc::gen::inRange<std::size_t>(0, whole.size());
    const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    RC_ASSERT_FALSE(Check(part).Ok());
}

// Random bytes after a real signature and header size: the check reads only
// inside the file (the sanitizer build watches) and what it accepts fits it.
RC_GTEST_PROP(BitmapCheck, StaysInsideArbitraryFiles, ()) {
    Bytes file = *rc::gen::container<Bytes>(
        rc::gen::map(rc::gen::arbitrary<std::uint8_t>(),
                     [](std::uint8_t b) { return static_cast<std::byte>(b); }));
    // 18 bytes are needed for the 4-byte header-size field at offset 14.
    if (file.size() >= 18) {
        file[0] = std::byte{'B'};
        file[1] = std::byte{'M'};
        PutU32(file, 14, *rc::gen::elementOf(std::vector<std::uint32_t>{12, 40, 64, 108, 124}));
    }
    const BitmapCheckResult result = Check(file);
    if (result.Ok()) {
        // Whatever is accepted has its pixel data start inside the file, a positive width, and
        // width times the absolute height within MaxBitmapPixels, worked out in 64 bits so the
        // product cannot overflow.
        RC_ASSERT(result.header.pixelOffset < file.size());
        RC_ASSERT(result.header.width > 0);
        RC_ASSERT(static_cast<std::int64_t>(result.header.width) *
                      std::abs(static_cast<std::int64_t>(result.header.height)) <=
                  MaxBitmapPixels);
    }
}

} // namespace
} // namespace tandolo
