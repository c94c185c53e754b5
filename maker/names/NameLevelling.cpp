#include "maker/names/NameLevelling.h"

#include "maker/names/WordTrim.h"
#include "names/NameFormat.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <ebur128.h>
#include <limits>
#include <memory>

namespace tandolo {

namespace {

constexpr double Rate = NameSampleRate;
// Aimed a little inside the bounds, for the rounding to 16 bits.
constexpr double AimedTruePeak = MaxNameTruePeak - 0.2;
constexpr double LoudnessTolerance = 0.3;
constexpr int MostRounds = 8;
// A cut edge fades in and out over this long, so that it does not click.
constexpr double FadeSeconds = 0.005;
// How far the limiter looks either side of a peak.
constexpr double LimiterSeconds = 0.005;
// A short word is measured said again and again for this long.
constexpr double RepeatedSeconds = 3.0;

struct Measured {
    double loudness; // LUFS, -infinity where nothing is heard
    double truePeak; // dBTP
};

double ToDecibels(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double FromDecibels(double decibels) {
    return std::pow(10.0, decibels / 20.0);
}

Measured Measure(std::span<const float> samples) {
    const Measured nothing{-std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(1, static_cast<unsigned long>(Rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* gone) { ebur128_destroy(&gone); });
    if (!state || samples.empty()) {
        return nothing;
    }
    const bool isShort = static_cast<double>(samples.size()) < ShortWordSeconds * Rate;
    std::size_t fed = 0;
    do {
        if (ebur128_add_frames_float(state.get(), samples.data(), samples.size()) !=
            EBUR128_SUCCESS) {
            return nothing;
        }
        fed += samples.size();
    } while (isShort && static_cast<double>(fed) < RepeatedSeconds * Rate);
    double loudness = 0.0;
    double peak = 0.0;
    if (ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS ||
        ebur128_true_peak(state.get(), 0, &peak) != EBUR128_SUCCESS) {
        return nothing;
    }
    return {loudness, ToDecibels(peak)};
}

void Amplify(std::vector<float>& samples, double decibels) {
    const auto factor = static_cast<float>(FromDecibels(decibels));
    for (float& sample : samples) {
        sample *= factor;
    }
}

// Brings every sample to at most `ceiling` with a gain that changes
// smoothly: the least gain a sample needs, taken over a window around each
// sample and then averaged over the same window, is never more than any
// sample in it allows.
void Limit(std::vector<float>& samples, double ceiling) {
    const std::size_t count = samples.size();
    const auto reach = static_cast<std::size_t>(LimiterSeconds * Rate);
    std::vector<float> allowed(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double magnitude = std::fabs(samples[i]);
        allowed[i] = magnitude > ceiling ? static_cast<float>(ceiling / magnitude) : 1.0F;
    }
    // The least over [i - reach, i + reach], with a queue of rising values.
    std::vector<float> least(count);
    std::deque<std::size_t> queue;
    std::size_t added = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (; added < count && added <= i + reach; ++added) {
            while (!queue.empty() && allowed[queue.back()] >= allowed[added]) {
                queue.pop_back();
            }
            queue.push_back(added);
        }
        while (queue.front() + reach < i) {
            queue.pop_front();
        }
        least[i] = allowed[queue.front()];
    }
    // The average over the same window, from running sums; beyond the ends
    // the gain is taken as 1 (no sample there to limit).
    std::vector<double> sums(count + 1, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        sums[i + 1] = sums[i] + least[i];
    }
    const double width = static_cast<double>(2 * reach + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i > reach ? i - reach : 0;
        const std::size_t to = std::min(count, i + reach + 1);
        const double outside = width - static_cast<double>(to - from);
        const double gain = (sums[to] - sums[from] + outside) / width;
        samples[i] = static_cast<float>(samples[i] * std::min(gain, 1.0));
    }
}

void FadeEdges(std::vector<float>& samples) {
    const std::size_t fade =
        std::min(samples.size() / 2, static_cast<std::size_t>(FadeSeconds * Rate));
    for (std::size_t i = 0; i < fade; ++i) {
        const double phase = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(phase * M_PI));
        samples[i] *= gain;
        samples[samples.size() - 1 - i] *= gain;
    }
}

} // namespace

LevelledName LevelName(std::span<const float> samples) {
    LevelledName result;
    const WordSpan word = FindWord(samples, static_cast<int>(Rate));
    if (word.silent) {
        result.refusal = NameRefusal::Silent;
        return result;
    }
    result.seconds = static_cast<double>(word.end - word.begin) / Rate;
    if (word.end - word.begin > static_cast<std::size_t>(MaxNameSeconds * Rate)) {
        result.refusal = NameRefusal::TooLong;
        return result;
    }
    std::vector<float> sound(samples.begin() + static_cast<std::ptrdiff_t>(word.begin),
                             samples.begin() + static_cast<std::ptrdiff_t>(word.end));
    double mean = 0.0;
    for (const float sample : sound) {
        mean += sample;
    }
    mean /= static_cast<double>(sound.size());
    for (float& sample : sound) {
        sample = static_cast<float>(sample - mean);
    }
    FadeEdges(sound);

    for (int round = 0; round < MostRounds; ++round) {
        const Measured now = Measure(sound);
        if (!std::isfinite(now.loudness) || !std::isfinite(now.truePeak)) {
            result.refusal = NameRefusal::Silent;
            return result;
        }
        const double gain = NameLoudness - now.loudness;
        const bool loudEnough = std::fabs(gain) <= LoudnessTolerance;
        const bool peakInside = now.truePeak <= AimedTruePeak;
        if (loudEnough && peakInside) {
            break;
        }
        Amplify(sound, gain);
        if (now.truePeak + gain > AimedTruePeak) {
            // A sample's peak is below the true peak between samples; the
            // ceiling comes lower each round that did not do.
            Limit(sound, FromDecibels(AimedTruePeak - 0.5 - 0.5 * round));
        }
    }
    // Whatever the rounds gave, the peak's bound holds.
    const Measured last = Measure(sound);
    if (!std::isfinite(last.loudness)) {
        result.refusal = NameRefusal::Silent;
        return result;
    }
    if (last.truePeak > AimedTruePeak) {
        Amplify(sound, AimedTruePeak - last.truePeak);
    }
    result.samples.reserve(sound.size());
    for (const float sample : sound) {
        const double scaled = std::round(static_cast<double>(sample) * 32767.0);
        result.samples.push_back(static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0)));
    }
    return result;
}

} // namespace tandolo
