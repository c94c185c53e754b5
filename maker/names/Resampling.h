#pragma once

#include <span>
#include <vector>

namespace tandolo {

// Mono samples at `fromRate` brought to `toRate` with a windowed-sinc filter
// that keeps the band both rates hold. Meant for a word's few seconds: each
// output sample is summed anew.
std::vector<float> Resample(std::span<const float> samples, int fromRate, int toRate);

} // namespace tandolo
