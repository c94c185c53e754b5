#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tandolo {

// Every name is levelled to this loudness (EBU R128 integrated, LUFS), so
// that the names of a board are equally loud, and its true peak kept at or
// below MaxNameTruePeak (dBTP).
inline constexpr double NameLoudness = -19.0;
inline constexpr double MaxNameTruePeak = -1.0;
// A name must fit the pause after a found pair.
inline constexpr double MaxNameSeconds = 1.8;
// Shorter than this a word has no integrated loudness (one gating block).
inline constexpr double ShortWordSeconds = 0.4;

// Why a recording gave no name.
enum class NameRefusal {
    None,
    Silent,  // nothing heard
    TooLong, // longer than MaxNameSeconds once cut
};

// A recording made fit for a child's ears, or why not.
struct LevelledName {
    // Mono at NameSampleRate (names/NameFormat.h), as stored.
    std::vector<std::int16_t> samples;
    NameRefusal refusal = NameRefusal::None;
    // The length of the word with its margins, also where it was too long.
    double seconds = 0.0;
};

// Cuts the silence before and after the word of mono samples at
// NameSampleRate to at most KeptSilenceSeconds (WordTrim.h) and levels it
// to NameLoudness with its true peak at most MaxNameTruePeak. A word
// shorter than ShortWordSeconds is measured as if said again and again:
// the loudness of its own sound, which a gating block of silence would
// otherwise dilute. Where the loudness needs more than the peak allows, the
// peaks are limited rather than the word made quieter.
LevelledName LevelName(std::span<const float> samples);

} // namespace tandolo
