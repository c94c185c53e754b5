#include "game/Game.h"
#include "game/RandomSource.h"

#include <cmath>

namespace tandolo {

namespace {

// 1 + floor(r * count), in single precision: for r < 1 the product stays
// below count, so the result lies in 1..count.
std::int16_t DrawOneTo(float r, std::int16_t count) {
    return static_cast<std::int16_t>(1 +
                                     static_cast<int>(std::floor(r * static_cast<float>(count))));
}

} // namespace

// The lowest free field from a random start up to fieldCount, else the lowest
// free field from 1; 0 when every field in play is taken.
std::int16_t Game::FindFreeField(std::int16_t fieldCount) {
    const std::int16_t start = DrawOneTo(random_.NextRandom(), fieldCount);
    for (std::int16_t k = start; k <= fieldCount; ++k) {
        if (state_.Board[static_cast<std::size_t>(k)] == 0) {
            return k;
        }
    }
    for (std::int16_t k = 1; k <= fieldCount; ++k) {
        if (state_.Board[static_cast<std::size_t>(k)] == 0) {
            return k;
        }
    }
    return 0;
}

// Pairs of consecutive motifs from a random start motif, 26 followed by 1,
// until the search for a free field fails.
void Game::Deal(std::int16_t fieldCount) {
    random_.SeedRandomFromClock();
    std::int16_t motif = DrawOneTo(random_.NextRandom(), MotifTotal);
    for (;;) {
        const std::int16_t first = FindFreeField(fieldCount);
        if (first == 0) {
            return;
        }
        state_.Board[static_cast<std::size_t>(first)] = motif;
        const std::int16_t second = FindFreeField(fieldCount);
        state_.Board[static_cast<std::size_t>(second)] = motif;
        motif = motif == MotifTotal ? 1 : static_cast<std::int16_t>(motif + 1);
    }
}

} // namespace tandolo
