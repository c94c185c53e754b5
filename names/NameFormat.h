#pragma once

#include <cstddef>
#include <cstdint>

namespace tandolo {

// A place's spoken name is stored beside its picture as a canonical WAVE
// file: PCM, one channel, 16-bit little-endian signed samples at 48000 Hz,
// a 16-byte "fmt " chunk before the "data" chunk; other chunks are skipped.
inline constexpr std::uint32_t NameSampleRate = 48000;
inline constexpr std::uint16_t NameChannels = 1;
inline constexpr std::uint16_t NameBitsPerSample = 16;
inline constexpr std::uint16_t NameBytesPerSample = NameBitsPerSample / 8;

// A name must fit the two-second pause after a found pair.
inline constexpr std::size_t MaxNameSamples = 2 * NameSampleRate;
// Room for the samples and a generous amount of other chunks; anything
// larger is refused before it is read.
inline constexpr std::size_t MaxNameFileBytes = 512 * 1024;

} // namespace tandolo
