#include "game/Game.h"
#include "game/WindowOperations.h"

namespace tandolo {

void Game::Timer1_Timer() {
    if (state_.OpenGame == 1) {
        window_.SetFieldBorderStyle(*state_.FirstField, 1);
        window_.SetFieldBorderStyle(*state_.SecondField, 1);
    } else {
        window_.SetFieldPicture(*state_.FirstField, BackPictureFile);
        window_.SetFieldPicture(*state_.SecondField, BackPictureFile);
    }
    state_.Phase = 0;
    window_.SystemBeep();
    window_.SetTimerEnabled(Timer::Timer1, False);
}

} // namespace tandolo
