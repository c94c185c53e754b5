#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tandolo {

// The longest a recording from the microphone runs.
inline constexpr double MostRecordingSeconds = 4.0;

// Tells, as a recording comes in, when its word has ended: once something
// was heard (a 10 ms step above HeardDecibels), after QuietAfterWordSeconds
// of steps far below the loudest so far; at the latest after
// MostRecordingSeconds. Keeps the samples.
class WordEnd {
public:
    static constexpr double HeardDecibels = -45.0;
    static constexpr double QuietBelowLoudest = 25.0;
    static constexpr double QuietAfterWordSeconds = 0.6;

    explicit WordEnd(int rate);

    // Takes the next samples; true once the recording should stop. What
    // comes after that is not kept.
    bool Add(std::span<const float> samples);
    bool Ended() const { return ended_; }
    bool Heard() const { return heard_; }
    const std::vector<float>& Samples() const { return samples_; }

private:
    void EndStep();

    int rate_;
    std::size_t step_;
    std::vector<float> samples_;
    double stepSum_ = 0.0;
    std::size_t stepFill_ = 0;
    double loudest_ = -200.0;
    std::size_t quietSteps_ = 0;
    bool heard_ = false;
    bool ended_ = false;
};

} // namespace tandolo
