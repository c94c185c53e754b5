#include "game/Game.h"
#include "game/WindowOperations.h"

namespace tandolo {

Game::Game(WindowOperations& window, RandomSource& random) : window_(window), random_(random) {}

void Game::Form_Load() {
    for (std::int16_t m = 1; m <= MotifTotal; ++m) {
        const char letter = static_cast<char>(96 + m);
        state_.MotifFiles[static_cast<std::size_t>(m)] = std::string("Picture") + letter + ".bmp";
    }
    window_.SetCheckValue(CheckBox::Check1, 0);
    state_.OpenGame = 0;
    Command1_Click();
    window_.SetTimerInterval(Timer::Timer2, 1500);
    window_.SetTimerEnabled(Timer::Timer2, True);
}

} // namespace tandolo
