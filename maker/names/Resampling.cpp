#include "maker/names/Resampling.h"

#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

// Zero crossings of the filter either side of its centre, at the lower of
// the two rates: the longer, the steeper its edge.
constexpr int Crossings = 16;
// Just below the lower rate's half, so that what the filter lets through
// above it is small.
constexpr double Passband = 0.95;

double Sinc(double x) {
    return std::fabs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
}

// The Blackman window over [-1, 1].
double Window(double x) {
    return 0.42 + 0.5 * std::cos(M_PI * x) + 0.08 * std::cos(2.0 * M_PI * x);
}

} // namespace

std::vector<float> Resample(std::span<const float> samples, int fromRate, int toRate) {
    if (fromRate == toRate || samples.empty() || fromRate <= 0 || toRate <= 0) {
        return {samples.begin(), samples.end()};
    }
    const double step = static_cast<double>(fromRate) / toRate;
    // The cut-off as a part of the input's rate.
    const double cutoff = Passband * std::min(1.0, 1.0 / step);
    const double reach = Crossings / cutoff;
    const auto count =
        static_cast<std::size_t>(std::floor(static_cast<double>(samples.size()) / step));
    const auto last = static_cast<std::ptrdiff_t>(samples.size()) - 1;
    std::vector<float> resampled(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double centre = static_cast<double>(i) * step;
        const auto from =
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(centre - reach)));
        const auto to = std::min(last, static_cast<std::ptrdiff_t>(std::floor(centre + reach)));
        double sum = 0.0;
        for (std::ptrdiff_t k = from; k <= to; ++k) {
            const double distance = static_cast<double>(k) - centre;
            sum += samples[static_cast<std::size_t>(k)] * cutoff * Sinc(cutoff * distance) *
                   Window(distance / reach);
        }
        resampled[i] = static_cast<float>(sum);
    }
    return resampled;
}

} // namespace tandolo
