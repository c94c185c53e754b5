#include "names/NameWriter.h"

#include "names/NameFormat.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace tandolo {

namespace {

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFU));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

// Writes the bytes into a new file of that name, through to the disk.
// Returns 0 or the system's error number.
int WriteNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    std::size_t done = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        }
    }
    // A full disk may show only here, on file systems that write late.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error;
}

} // namespace

std::string EncodeNameFile(std::span<const std::int16_t> samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * NameBytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, NameChannels);
    Put32(out, NameSampleRate);
    Put32(out, NameSampleRate * NameChannels * NameBytesPerSample);
    Put16(out, NameChannels * NameBytesPerSample);
    Put16(out, NameBitsPerSample);
    out += "data";
    Put32(out, dataBytes);
    for (const std::int16_t sample : samples) {
        Put16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

int WriteNameFile(const std::string& path, std::span<const std::int16_t> samples) {
    if (samples.empty() || samples.size() > MaxNameSamples) {
        return EINVAL;
    }
    const std::string bytes = EncodeNameFile(samples);
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        // Hidden, and not named like a place, so the game never reads it.
        const std::string temporary = folder + "." + file + suffix;
        int error = WriteNewFile(temporary, bytes);
        if (error == EEXIST && attempt < 8) {
            continue;
        }
        // The rename replaces a link in the name's place, not where it points.
        if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
            error = errno;
        }
        if (error != 0 && error != EEXIST) {
            ::unlink(temporary.c_str());
        }
        return error;
    }
}

} // namespace tandolo
