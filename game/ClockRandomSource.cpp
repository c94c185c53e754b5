#include "game/ClockRandomSource.h"

#include <chrono>

namespace tandolo {

void ClockRandomSource::SeedRandomFromClock() {
    // Nanoseconds since the epoch: two new games within the same second still
    // get different seeds.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    engine_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

float ClockRandomSource::NextRandom() {
    const std::uint32_t top24 = static_cast<std::uint32_t>(engine_()) >> 8;
    return static_cast<float>(top24) * (1.0F / 16777216.0F);
}

} // namespace tandolo
