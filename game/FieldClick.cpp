#include "game/Game.h"
#include "game/NumberText.h"
#include "game/WindowOperations.h"

#include <algorithm>
#include <limits>

namespace tandolo {

namespace {

std::size_t Cell(std::int16_t n) {
    return static_cast<std::size_t>(n);
}

} // namespace

void Game::FieldClick(Field& field, std::int16_t n) {
    if (state_.Phase == 2) {
        Timer1_Timer();
    }
    if (state_.Phase == 0) {
        OpenFirstField(field, n);
    } else {
        OpenSecondField(field, n);
    }
}

void Game::OpenFirstField(Field& field, std::int16_t n) {
    const std::int16_t motif = state_.Board[Cell(n)];
    if (motif == 0) {
        window_.SetFieldVisible(field, False);
        return;
    }
    window_.SetFieldPicture(field, state_.MotifFiles[Cell(motif)]);
    if (state_.OpenGame == 1) {
        window_.SetFieldBorderStyle(field, 0);
    }
    state_.FirstField = &field;
    state_.FirstIndex = n;
    state_.Phase = 1;
}

// Counts up to the largest 16-bit value and stays there rather than wrap.
void Game::CountAttempt() {
    if (state_.Attempts < std::numeric_limits<std::int16_t>::max()) {
        ++state_.Attempts;
    }
    window_.SetLabelCaption(Label::Label1, "Versuche:" + NumberText(state_.Attempts));
}

void Game::OpenSecondField(Field& field, std::int16_t n) {
    if (n == state_.FirstIndex) {
        return;
    }
    // Empty fields are hidden and take no clicks; should one arrive anyway it
    // is only hidden, as with no field open, and the open turn stays as it is.
    if (state_.Board[Cell(n)] == 0) {
        window_.SetFieldVisible(field, False);
        return;
    }
    window_.SetFieldPicture(field, state_.MotifFiles[Cell(state_.Board[Cell(n)])]);
    if (state_.OpenGame == 1) {
        window_.SetFieldBorderStyle(*state_.FirstField, 1);
    }

    if (state_.Board[Cell(state_.FirstIndex)] != state_.Board[Cell(n)]) {
        state_.SecondField = &field;
        CountAttempt();
        state_.Phase = 2;
        window_.SetTimerInterval(Timer::Timer1, state_.OpenGame == 0 ? 2000 : 100);
        window_.SetTimerEnabled(Timer::Timer1, True);
        return;
    }

    CountAttempt();
    ++state_.Hits;
    window_.SetLabelCaption(Label::Label2, "Treffer:" + NumberText(state_.Hits));

    // The pair's name is heard with the pair in view: in concealed play
    // during the pause, before the beep; in open play after the beep; for
    // the last pair before the box.
    const std::int16_t motif = state_.Board[Cell(n)];
    const auto cellsLeft = std::count_if(state_.Board.begin(), state_.Board.end(),
                                         [](std::int16_t cell) { return cell != 0; });
    if (cellsLeft == 2) {
        if (window_.SayName(motif)) {
            window_.WaitForName();
        }
        window_.ShowMessageBox("Du hast heute " + NumberText(state_.Attempts) +
                                   " Versuche gebraucht",
                               MB_ICONEXCLAMATION, "Glückwunsch");
    } else if (state_.OpenGame == 0) {
        window_.SayName(motif);
        TwoSecondPause();
        window_.SystemBeep();
    } else {
        window_.SystemBeep();
        window_.SayName(motif);
    }

    window_.SetFieldVisible(field, False);
    window_.SetFieldVisible(*state_.FirstField, False);
    state_.Board[Cell(n)] = 0;
    state_.Board[Cell(state_.FirstIndex)] = 0;
    state_.Phase = 0;
}

} // namespace tandolo
