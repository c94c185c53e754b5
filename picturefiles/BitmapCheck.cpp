/*
 * Checks the raw bytes of a Windows bitmap file before any decoder reads them. CheckBitmap reads
 * the 14-byte file header and then the info header through the little-endian helpers, and tests
 * them in a fixed order: file size cap, signature, header layout, planes, bit depth and
 * compression, picture size, colour masks, palette, pixel offset, and last either the length of
 * the plain rows or the run-length stream through CheckRunLengthStream. Each refusal returns a
 * short reason along with whatever header fields have been read so far. On success the problem is
 * null, and for plain rows the header also carries the row stride and the data size.
 */
#include "picturefiles/BitmapCheck.h"

#include "picturefiles/RunLengthCheck.h"

namespace tandolo {

namespace {

// Signature, stored file size, two reserved words and pixel offset.
constexpr std::size_t FileHeaderSize = 14;

// Little-endian fields; the caller has made sure the bytes exist.
std::uint32_t U16(std::span<const std::byte> file, std::size_t at) {
    // The result is 32 bits wide so that U32 can shift the upper half by 16; for example, the
    // bytes 0x34 and 0x12 give 0x1234.
    return std::to_integer<std::uint32_t>(file[at]) | std::to_integer<std::uint32_t>(file[at + 1])
                                                          << 8U;
}

std::uint32_t U32(std::span<const std::byte> file, std::size_t at) {
    return U16(file, at) | U16(file, at + 2) << 16U;
}

std::int32_t I16(std::span<const std::byte> file, std::size_t at) {
    // Sign-extends the field, so 0xFFFF becomes -1. This is used for the 16-bit width and height
    // of the 12-byte header.
    return static_cast<std::int16_t>(U16(file, at));
}

std::int32_t I32(std::span<const std::byte> file, std::size_t at) {
    return static_cast<std::int32_t>(U32(file, at));
}

// The header sizes whose layout the bitmap reader knows: OS/2 1.x, Windows
// 3.x, OS/2 2.x and the Windows 4 and 5 headers. Others it misreads.
bool KnownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 64 || size == 108 || size == 124;
}

bool KnownBitCount(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Plain rows, 8-bit and 4-bit run-length streams, and bit-field masks for 16
// and 32 bits. Everything else (JPEG, PNG, Huffman, 24-bit RLE) is refused.
bool KnownCompression(std::uint32_t compression, std::uint32_t bits) {
    switch (compression) {
    case 0:
        return true;
    case 1:
        return bits == 8;
    case 2:
        return bits == 4;
    case 3:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// The decoder gives up on a mask of all ones.
bool UsableMasks(std::span<const std::byte> file, std::size_t at, int count) {
    // The masks lie 4 bytes apart starting at at: red, green, blue, and alpha when count is 4.
    for (int i = 0; i < count; ++i) {
        if (U32(file, at + 4 * static_cast<std::size_t>(i)) == 0xFFFFFFFFU) {
            return false;
        }
    }
    return true;
}

// The default empty header is for refusals that happen before any header field has been read.
BitmapCheckResult Refuse(const char* problem, const BitmapHeader& header = {}) {
    return {problem, header};
}

} // namespace

BitmapCheckResult CheckBitmap(std::span<const std::byte> file) {
    const std::size_t size = file.size();
    // Tested first, so that no later arithmetic runs on an oversized file.
    if (size > MaxBitmapFileBytes) {
        return Refuse("file too large");
    }
    if (size < 2 || file[0] != std::byte{'B'} || file[1] != std::byte{'M'}) {
        return Refuse("not a Windows bitmap");
    }
    // Eighteen bytes is the file header plus the 4-byte header-size field, the least needed to
    // read headerSize.
    if (size < FileHeaderSize + 4) {
        return Refuse("file cut short");
    }

    BitmapHeader header;
    header.fileSize = U32(file, 2);
    header.pixelOffset = U32(file, 10);
    header.headerSize = U32(file, 14);
    if (!KnownHeaderSize(header.headerSize)) {
        return Refuse("unsupported bitmap header", header);
    }
    // Once this passes, every info-header field read below lies inside the file.
    if (size < FileHeaderSize + header.headerSize) {
        return Refuse("file cut short", header);
    }

    // Stays 0 for the 12-byte header, which has no such field, so the palette then falls back to 1
    // << bitCount entries.
    std::uint32_t coloursUsed = 0;
    // The 12-byte header stores width and height as 16-bit values and has no compression field, so
    // compression stays 0 (plain rows).
    if (header.headerSize == 12) {
        header.width = I16(file, 18);
        header.height = I16(file, 20);
        header.planes = static_cast<std::uint16_t>(U16(file, 22));
        header.bitCount = static_cast<std::uint16_t>(U16(file, 24));
    } else {
        header.width = I32(file, 18);
        header.height = I32(file, 22);
        header.planes = static_cast<std::uint16_t>(U16(file, 26));
        header.bitCount = static_cast<std::uint16_t>(U16(file, 28));
        header.compression = U32(file, 30);
        header.imageSize = U32(file, 34);
        coloursUsed = U32(file, 46);
    }

    if (header.planes != 1) {
        return Refuse("bad plane count", header);
    }
    if (!KnownBitCount(header.bitCount)) {
        return Refuse("unsupported bit depth", header);
    }
    if (!KnownCompression(header.compression, header.bitCount)) {
        return Refuse("unsupported compression", header);
    }

    const std::int64_t width = header.width;
    // Negative means the rows are stored top-down. The value is widened to 64 bits so that
    // negating INT32_MIN cannot overflow.
    const std::int64_t height = header.height < 0 ? -std::int64_t{header.height} : header.height;
    if (width <= 0 || height == 0) {
        return Refuse("bad picture size", header);
    }
    // 640 x 480 = 307200 pixels passes exactly, while 641 x 480 is refused even though each side
    // is far below MaxBitmapSide.
    if (width > MaxBitmapSide || height > MaxBitmapSide || width * height > MaxBitmapPixels) {
        return Refuse("picture too large", header);
    }
    if (header.RunLengthEncoded() && header.height < 0) {
        return Refuse("run-length picture stored top-down", header);
    }

    // dataStart moves past the header, then the masks, then the palette, and ends where pixel data
    // may begin at the earliest.
    std::uint64_t dataStart = FileHeaderSize + header.headerSize;
    if (header.headerSize >= 108) {
        header.alphaMask = U32(file, 66);
    }
    if (header.compression == 3) {
        // The decoder reads red, green and blue masks right after a header
        // shorter than the Windows 4 header; longer ones hold them and an
        // alpha mask.
        const bool inHeader = header.headerSize >= 108;
        // The offset 54 is 14 + 40, right after the Windows 3.x fields, where the longer headers
        // keep their masks. A 40-byte header puts them at 54 after the header, and a 64-byte
        // header at 78.
        const std::size_t masksAt = inHeader ? 54 : static_cast<std::size_t>(dataStart);
        if (!inHeader) {
            dataStart += 12;
            if (dataStart > size) {
                return Refuse("file cut short", header);
            }
        }
        if (!UsableMasks(file, masksAt, inHeader ? 4 : 3)) {
            return Refuse("bad colour masks", header);
        }
    }
    // For a file without bit-field masks this is simply the end of the header.
    const std::uint64_t masksEnd = dataStart;
    if (header.bitCount <= 8) {
        // A 4-bit picture with no colour count gives 16 entries: 64 bytes after a Windows header,
        // or 48 bytes after the 12-byte header, whose entries take 3 bytes each.
        const std::uint32_t entries =
            coloursUsed != 0 ? coloursUsed : (std::uint32_t{1} << header.bitCount);
        // This also keeps the palette size multiplication below small.
        if (entries > 256) {
            return Refuse("palette too large", header);
        }
        header.paletteEntries = entries;
        dataStart += std::uint64_t{entries} * (header.headerSize == 12 ? 3U : 4U);
    }
    if (dataStart > size) {
        return Refuse("file cut short", header);
    }
    // A pixel offset inside the header, the masks or the palette would
    // decode them as pixels, or pixels as masks or colours.
    if (header.pixelOffset < FileHeaderSize + header.headerSize) {
        return Refuse("pixel data overlaps the header", header);
    }
    if (header.pixelOffset < masksEnd) {
        return Refuse("colour masks overlap the pixel data", header);
    }
    if (header.pixelOffset < dataStart) {
        return Refuse("palette overlaps the pixel data", header);
    }
    // At least one byte must follow the offset.
    if (header.pixelOffset >= size) {
        return Refuse("no pixel data", header);
    }
    // Run-length files skip this length check; their stream is checked code by code in the else
    // branch instead.
    if (!header.RunLengthEncoded()) {
        // Rows are padded to 4 bytes. For example, a width of 3 at 24 bits is 72 bits, (72 + 31) /
        // 32 = 3 words, so 12 bytes per row.
        const std::uint64_t rowBytes =
            (static_cast<std::uint64_t>(width) * header.bitCount + 31U) / 32U * 4U;
        const std::uint64_t dataBytes = rowBytes * static_cast<std::uint64_t>(height);
        // Given the size caps above, this 64-bit sum cannot overflow.
        if (header.pixelOffset + dataBytes > size) {
            return Refuse("file cut short", header);
        }
        header.rowStride = static_cast<std::uint32_t>(rowBytes);
        header.pixelDataSize = static_cast<std::uint32_t>(dataBytes);
    } else if (const char* problem =
                   CheckRunLengthStream(file.subspan(header.pixelOffset), header.width,
                                        header.height, header.bitCount)) {
        return Refuse(problem, header);
    }
    return {nullptr, header};
}

} // namespace tandolo
