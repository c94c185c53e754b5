#include "maker/microphone/WordEnd.h"

#include <algorithm>
#include <cmath>

namespace tandolo {

WordEnd::WordEnd(int rate)
    : rate_(rate), step_(static_cast<std::size_t>(std::max(1, rate / 100))) {}

bool WordEnd::Add(std::span<const float> samples) {
    const auto most = static_cast<std::size_t>(MostRecordingSeconds * rate_);
    for (const float sample : samples) {
        if (ended_) {
            break;
        }
        samples_.push_back(sample);
        stepSum_ += static_cast<double>(sample) * sample;
        if (++stepFill_ == step_) {
            EndStep();
        }
        ended_ = ended_ || samples_.size() >= most;
    }
    return ended_;
}

void WordEnd::EndStep() {
    const double level = 10.0 * std::log10(std::max(stepSum_ / static_cast<double>(step_), 1e-20));
    stepSum_ = 0.0;
    stepFill_ = 0;
    loudest_ = std::max(loudest_, level);
    heard_ = heard_ || level > HeardDecibels;
    if (!heard_) {
        return;
    }
    const bool quiet = level < std::max(HeardDecibels, loudest_ - QuietBelowLoudest);
    quietSteps_ = quiet ? quietSteps_ + 1 : 0;
    if (static_cast<double>(quietSteps_ * step_) >= QuietAfterWordSeconds * rate_) {
        ended_ = true;
    }
}

} // namespace tandolo
