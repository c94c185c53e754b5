#pragma once

namespace tandolo {

// The pseudo-random source the deal draws from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void SeedRandomFromClock() = 0;
    // The next value r of the sequence, 0 <= r < 1.
    virtual float NextRandom() = 0;
};

} // namespace tandolo
