#include "support/SpokenWords.h"

#include <cmath>
#include <ebur128.h>
#include <random>
#include <sndfile.h>

namespace tandolo::test {

std::vector<float> SpokenWord(double seconds, double peakDecibels, int rate) {
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<float> word(count);
    const double peak = std::pow(10.0, peakDecibels / 20.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double buzz = 0.0;
        for (int overtone = 1; overtone <= 12; ++overtone) {
            buzz += std::sin(2.0 * M_PI * 150.0 * overtone * t) / overtone;
        }
        // Two syllables' swell within the word, never quite silent between.
        const double along = t / seconds;
        const double swell = std::sin(M_PI * along) * (0.6 + 0.4 * std::cos(4.0 * M_PI * along));
        word[i] = static_cast<float>(peak * 0.55 * buzz * swell);
    }
    return word;
}

std::vector<float> Recording(double before, double word, double after, double peakDecibels,
                             int rate) {
    std::mt19937 random(29);
    std::normal_distribution<float> hiss(0.0F, std::pow(10.0F, -75.0F / 20.0F));
    std::vector<float> sound;
    for (int i = 0; i < static_cast<int>(before * rate); ++i) {
        sound.push_back(hiss(random));
    }
    for (const float sample : SpokenWord(word, peakDecibels, rate)) {
        sound.push_back(sample + hiss(random));
    }
    for (int i = 0; i < static_cast<int>(after * rate); ++i) {
        sound.push_back(hiss(random));
    }
    return sound;
}

Loudness MeasureLoudness(std::span<const std::int16_t> samples, bool repeated) {
    ebur128_state* state = ebur128_init(1, WordRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::size_t fed = 0;
    do {
        ebur128_add_frames_short(state, samples.data(), samples.size());
        fed += samples.size();
    } while (repeated && !samples.empty() && fed < 3 * WordRate);
    double integrated = 0.0;
    double peak = 0.0;
    ebur128_loudness_global(state, &integrated);
    ebur128_true_peak(state, 0, &peak);
    ebur128_destroy(&state);
    return {integrated, 20.0 * std::log10(peak)};
}

double MeanLevel(std::span<const std::int16_t> samples) {
    double sum = 0.0;
    for (const std::int16_t sample : samples) {
        sum += (sample / 32768.0) * (sample / 32768.0);
    }
    return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

Edges SilentEdges(std::span<const std::int16_t> samples) {
    const double threshold = 32768.0 * std::pow(10.0, -50.0 / 20.0);
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < threshold) {
        ++first;
    }
    std::size_t last = samples.size();
    while (last > first && std::abs(samples[last - 1]) < threshold) {
        --last;
    }
    return {static_cast<double>(first) / WordRate,
            static_cast<double>(samples.size() - last) / WordRate};
}

bool WriteMemo(const std::string& path, std::span<const float> samples, int rate, int channels,
               int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::vector<float> frames;
    frames.reserve(samples.size() * static_cast<std::size_t>(channels));
    for (const float sample : samples) {
        frames.insert(frames.end(), static_cast<std::size_t>(channels), sample);
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

} // namespace tandolo::test
