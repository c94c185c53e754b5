#include "maker/names/WordTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tandolo {

namespace {

constexpr double StepSeconds = 0.01;
// Below this a recording holds no word: the hiss of a quiet room.
constexpr double SilentDecibels = -60.0;
// A step this far below the loudest is a pause; speech's soft consonants
// stay within it.
constexpr double PauseBelowLoudest = 40.0;
// A step this far above the room's own noise is heard; the noise is the
// level that a tenth of the steps stay under. In a recording with hardly any
// silence that tenth is the word's own soft part, which the noise's rule
// must not cut: it never asks more than this far below the loudest.
constexpr double HeardAboveNoise = 10.0;
constexpr double NoiseRuleBelowLoudest = 20.0;

double Decibels(double meanSquare) {
    return 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

} // namespace

WordSpan FindWord(std::span<const float> samples, int rate) {
    WordSpan span;
    const auto step = static_cast<std::size_t>(std::max(1.0, std::round(rate * StepSeconds)));
    if (rate <= 0 || samples.empty()) {
        span.silent = true;
        return span;
    }
    // A recording with a constant offset would never look silent.
    double mean = 0.0;
    for (const float sample : samples) {
        mean += sample;
    }
    mean /= static_cast<double>(samples.size());

    std::vector<double> levels;
    levels.reserve(samples.size() / step + 1);
    for (std::size_t start = 0; start < samples.size(); start += step) {
        const std::size_t stop = std::min(samples.size(), start + step);
        double sum = 0.0;
        for (std::size_t i = start; i < stop; ++i) {
            const double value = samples[i] - mean;
            sum += value * value;
        }
        levels.push_back(Decibels(sum / static_cast<double>(stop - start)));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    if (!std::isfinite(loudest) || loudest < SilentDecibels) {
        span.silent = true;
        return span;
    }
    std::vector<double> sorted = levels;
    const auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 10);
    std::nth_element(sorted.begin(), tenth, sorted.end());
    const double threshold =
        std::max(loudest - PauseBelowLoudest,
                 std::min(*tenth + HeardAboveNoise, loudest - NoiseRuleBelowLoudest));
    const auto heard = [threshold](double level) { return level >= threshold; };
    const auto first = static_cast<std::size_t>(std::find_if(levels.begin(), levels.end(), heard) -
                                                levels.begin());
    const auto last = static_cast<std::size_t>(
        levels.rend() - std::find_if(levels.rbegin(), levels.rend(), heard) - 1);
    const auto margin = static_cast<std::size_t>(std::round(rate * WordMarginSeconds));
    const std::size_t wordBegin = first * step;
    const std::size_t wordEnd = std::min(samples.size(), (last + 1) * step);
    span.begin = wordBegin > margin ? wordBegin - margin : 0;
    span.end = std::min(samples.size(), wordEnd + margin);
    return span;
}

} // namespace tandolo
