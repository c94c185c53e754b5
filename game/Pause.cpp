#include "game/Game.h"
#include "game/WindowOperations.h"

namespace tandolo {

namespace {

constexpr float SecondsPerDay = 86400.0F;
constexpr float PauseSeconds = 2.0F;
// Short enough that the pause ends within a few milliseconds of its target.
constexpr std::int32_t SleepStepMilliseconds = 5;

} // namespace

// Blocks for two seconds without handling events, so the found pair stays in
// view. Sleeps between clock readings instead of spinning, and counts a
// reading below the start as past midnight, when the clock starts again at 0.
void Game::TwoSecondPause() {
    const float start = window_.ClockSeconds();
    const float target = start + PauseSeconds;
    for (;;) {
        float now = window_.ClockSeconds();
        if (now < start) {
            now += SecondsPerDay;
        }
        if (!(now < target)) {
            return;
        }
        window_.SleepMilliseconds(SleepStepMilliseconds);
    }
}

} // namespace tandolo
