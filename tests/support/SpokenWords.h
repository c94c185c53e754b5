#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tandolo::test {

inline constexpr int WordRate = 48000;

// A sound like a spoken word at `rate`: a voiced buzz at 150 Hz and its
// overtones with a syllable's rise and fall, peaking near `peakDecibels`
// dBFS.
std::vector<float> SpokenWord(double seconds, double peakDecibels, int rate = WordRate);

// Silence (a quiet room's hiss at -75 dBFS), a word, silence.
std::vector<float> Recording(double before, double word, double after, double peakDecibels,
                             int rate = WordRate);

// Measured apart from the maker, with libebur128: the integrated loudness
// (LUFS) and the true peak (dBTP) of stored samples. `repeated` measures the
// sound said again and again for three seconds, as a word too short for a
// gating block is measured.
struct Loudness {
    double integrated;
    double truePeak;
};
Loudness MeasureLoudness(std::span<const std::int16_t> samples, bool repeated = false);

// The mean square level in dBFS.
double MeanLevel(std::span<const std::int16_t> samples);

// Where the sound first and last rises above -50 dBFS, in seconds from the
// start and before the end.
struct Edges {
    double before;
    double after;
};
Edges SilentEdges(std::span<const std::int16_t> samples);

// Writes mono samples as a memo with libsndfile in `format` (SF_FORMAT_...),
// the same sound in each of `channels`. False where libsndfile could not.
bool WriteMemo(const std::string& path, std::span<const float> samples, int rate, int channels,
               int format);

} // namespace tandolo::test
