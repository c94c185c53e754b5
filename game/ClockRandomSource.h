#pragma once

#include "game/RandomSource.h"

#include <cstdint>
#include <random>

namespace tandolo {

// Mersenne Twister seeded from the time of day. The value is built from the
// top 24 bits of one 32-bit draw, so it is exactly representable as a float
// and never reaches 1 (std::generate_canonical<float> can round up to 1).
class ClockRandomSource final : public RandomSource {
public:
    void SeedRandomFromClock() override;
    float NextRandom() override;

    void Seed(std::uint32_t seed) { engine_.seed(seed); }

private:
    std::mt19937 engine_;
};

} // namespace tandolo
