/*
 * Builds the canonical WAVE file with a 44-byte header that ParseNameFile accepts, and saves it
 * through ReplaceFile after refusing sample counts the parser would refuse.
 */
#include "names/NameWriter.h"

#include "names/NameFormat.h"
#include "platform/ReplacedFile.h"

#include <cerrno>

namespace tandolo {

namespace {

// Writes little-endian, low byte first, matching the Le16 and Le32 readers of NameFile.cpp.
void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFU));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

} // namespace

std::string EncodeNameFile(std::span<const std::int16_t> samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * NameBytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size counts everything after its 8-byte header: 48000 samples give 96000 data bytes
    // and a size of 96036 in a 96044-byte file.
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
    // Empty or over-long sample runs never reach the disk, since the parser would refuse them as
    // "no samples" or as too long; this also keeps dataBytes far below 2^32.
    if (samples.empty() || samples.size() > MaxNameSamples) {
        return EINVAL;
    }
    const std::string bytes = EncodeNameFile(samples);
    // The temporary file is hidden, and not named like a place, so the game
    // never reads it.
    return ReplaceFile(path, std::as_bytes(std::span(bytes)));
}

} // namespace tandolo
