#pragma once

#include "game/RandomSource.h"

#include <deque>

namespace tandolo::test {

// Gives the scripted values in order, then repeats the last one; counts
// draws and seeds so a test can check how many values a deal takes.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::deque<float> values) : values_(std::move(values)) {}

    void SeedRandomFromClock() override { ++seeds; }
    float NextRandom() override;

    void Push(float value) { values_.push_back(value); }

    int seeds = 0;
    int draws = 0;

private:
    std::deque<float> values_;
    float last_ = 0.0F;
};

} // namespace tandolo::test
