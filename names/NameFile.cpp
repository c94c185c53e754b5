/*
 * Checks and reads the stored WAVE file of a place's spoken name, accepting only the layout of
 * NameFormat.h and returning its samples or a short English reason. ReadNameFile opens the path
 * without blocking, refuses anything but a small regular file, reads at most one byte past the
 * size fstat gave and hands the bytes to ParseNameFile. ParseNameFile checks the RIFF header, then
 * walks the chunks in order, requiring one "fmt " chunk before one "data" chunk and allowing only
 * whole other chunks around them. The little-endian readers and TagIs check no bounds themselves;
 * every caller checks the length first.
 */
#include "names/NameFile.h"

#include "names/NameFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {

namespace {

// A four-byte tag and a four-byte little-endian size come before each chunk body.
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t FormatChunkBytes = 16;
constexpr std::uint16_t PcmFormatTag = 1;

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The low byte comes first: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool TagIs(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
    for (std::size_t k = 0; k < 4; ++k) {
        // Compares exactly four bytes; the caller must ensure that four exist at the offset.
        if (bytes[at + k] != static_cast<std::uint8_t>(tag[k])) {
            return false;
        }
    }
    return true;
}

NameSound Refused(const char* problem) {
    NameSound sound;
    sound.problem = problem;
    return sound;
}

// Offsets within the 16-byte body are: tag at 0, channels at 2, rate at 4, byte rate at 8, block
// size at 12 and bits at 14. Returns the first mismatch, or null when all of them fit.
const char* FormatProblem(std::span<const std::uint8_t> format) {
    if (Le16(format, 0) != PcmFormatTag) {
        return "not PCM";
    }
    if (Le16(format, 2) != NameChannels) {
        return "not mono";
    }
    if (Le32(format, 4) != NameSampleRate) {
        return "not 48000 Hz";
    }
    if (Le16(format, 14) != NameBitsPerSample) {
        return "not 16-bit";
    }
    // The derived fields must agree with mono 16-bit at 48000 Hz, which means 96000 bytes a second
    // and 2 bytes a frame.
    if (Le32(format, 8) != NameSampleRate * NameBytesPerSample ||
        Le16(format, 12) != NameBytesPerSample) {
        return "inconsistent format chunk";
    }
    return nullptr;
}

} // namespace

NameSound ParseNameFile(std::span<const std::uint8_t> bytes) {
    // Checked first, so no larger input is walked at all.
    if (bytes.size() > MaxNameFileBytes) {
        return Refused("file too large");
    }
    if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) {
        return Refused("not a WAVE file");
    }
    // The RIFF size counts everything after its own 8 bytes, so a 96044-byte file must state
    // 96036.
    if (static_cast<std::size_t>(Le32(bytes, 4)) + ChunkHeaderBytes != bytes.size()) {
        return Refused("RIFF size does not match the file");
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at < bytes.size()) {
        // Fewer than 8 remaining bytes cannot hold a tag and a size.
        if (bytes.size() - at < ChunkHeaderBytes) {
            return Refused("truncated chunk header");
        }
        const std::size_t size = Le32(bytes, at + 4);
        const std::size_t body = at + ChunkHeaderBytes;
        // Compared against the bytes left after the header instead of adding size to body, so a
        // size near 2^32 cannot wrap the sum.
        if (size > bytes.size() - body) {
            return Refused("chunk runs past the end of the file");
        }
        if (TagIs(bytes, at, "fmt ")) {
            if (haveFormat) {
                return Refused("second format chunk");
            }
            if (size != FormatChunkBytes) {
                return Refused("format chunk not 16 bytes");
            }
            if (const char* problem = FormatProblem(bytes.subspan(body, size))) {
                return Refused(problem);
            }
            haveFormat = true;
        } else if (TagIs(bytes, at, "data")) {
            if (!haveFormat) {
                return Refused("data before the format chunk");
            }
            if (size % NameBytesPerSample != 0) {
                return Refused("odd data size");
            }
            // Each sample is two bytes, so at most MaxNameSamples, 96000 samples or 192000 bytes,
            // are taken.
            const std::size_t count = size / NameBytesPerSample;
            if (count == 0) {
                return Refused("no samples");
            }
            if (count > MaxNameSamples) {
                return Refused("longer than 2 seconds");
            }
            // Only a whole chunk may follow; the samples end the name.
            for (std::size_t rest = body + size; rest < bytes.size();) {
                if (bytes.size() - rest < ChunkHeaderBytes) {
                    return Refused("truncated chunk header");
                }
                const std::size_t restSize = Le32(bytes, rest + 4);
                // A later fmt or data chunk refuses the file even though the samples are already
                // found.
                if (TagIs(bytes, rest, "data") || TagIs(bytes, rest, "fmt ")) {
                    return Refused("second data or format chunk");
                }
                if (restSize > bytes.size() - rest - ChunkHeaderBytes) {
                    return Refused("chunk runs past the end of the file");
                }
                rest += ChunkHeaderBytes + restSize;
                // A pad byte follows an odd chunk only where the file goes on, so an odd last
                // chunk without one is accepted.
                if (restSize % 2 != 0 && rest < bytes.size()) {
                    ++rest;
                }
            }
            NameSound sound;
            sound.rate = NameSampleRate;
            sound.samples.resize(count);
            for (std::size_t k = 0; k < count; ++k) {
                // Each pair is read little-endian and reinterpreted as signed: 0xFF 0xFF gives -1.
                sound.samples[k] = static_cast<std::int16_t>(Le16(bytes, body + 2 * k));
            }
            return sound;
        }
        // Chunks of odd size are followed by a pad byte.
        at = body + size;
        if (size % 2 != 0 && at < bytes.size()) {
            ++at;
        }
    }
    // Reached when the walk ends without a data chunk; the reason tells whether a format chunk was
    // seen.
    return Refused(haveFormat ? "no data chunk" : "no format chunk");
}

NameSound ReadNameFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer, and O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        NameSound sound = Refused(errno == ENOENT || errno == ENOTDIR ? "not found"
                                  : errno == ENXIO || errno == ELOOP  ? "not a regular file"
                                                                      : "cannot be opened");
        // Only a path that does not exist counts as missing; every other open failure is a problem
        // to report.
        sound.missing = errno == ENOENT || errno == ENOTDIR;
        return sound;
    }
    struct stat status {};
    const char* problem = nullptr;
    if (::fstat(fd, &status) != 0) {
        problem = "cannot be read";
    } else if (!S_ISREG(status.st_mode)) {
        // Directories, FIFOs and devices.
        problem = "not a regular file";
    } else if (status.st_size < 0 ||
               static_cast<std::uint64_t>(status.st_size) > MaxNameFileBytes) {
        problem = "file too large";
    }
    if (problem != nullptr) {
        ::close(fd);
        return Refused(problem);
    }
    // One byte more than the size found, which tells a file that grows
    // meanwhile; never more than one byte past the limit.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            // An interrupted read is retried; any other error closes the file and refuses it.
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return Refused("cannot be read");
        }
        if (got == 0) {
            // End of file came before the extra byte, which is the expected case.
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Filling the extra byte means the file holds more than fstat said, so the bytes may not be
    // one consistent file. A file that shrank gives fewer bytes, which are left to ParseNameFile's
    // size checks.
    if (filled == bytes.size()) {
        return Refused("file changed while read");
    }
    return ParseNameFile(std::span(bytes.data(), filled));
}

} // namespace tandolo
