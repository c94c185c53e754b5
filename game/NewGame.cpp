#include "game/Game.h"
#include "game/NumberText.h"
#include "game/WindowOperations.h"

namespace tandolo {

namespace {

void SetVisible(WindowOperations& window, std::int16_t from, std::int16_t to,
                std::int16_t visible) {
    for (std::int16_t k = from; k <= to; ++k) {
        window.SetFieldVisible(window.FieldByNumber(k), visible);
    }
}

} // namespace

// A turn left open by the previous game must not reach into the new one: its
// cover-up tick would undo a fresh pick and beep, and an open-play first pick
// would keep its missing border.
void Game::FinishTurnOfPreviousGame() {
    if (state_.Phase == 2) {
        window_.SetTimerEnabled(Timer::Timer1, False);
    } else if (state_.Phase == 1 && state_.OpenGame == 1 && state_.FirstField != nullptr) {
        window_.SetFieldBorderStyle(*state_.FirstField, 1);
    }
}

void Game::Command1_Click() {
    FinishTurnOfPreviousGame();

    for (std::int16_t k = 1; k <= FieldTotal; ++k) {
        window_.SetFieldPicture(window_.FieldByNumber(k), BackPictureFile);
    }

    SetVisible(window_, 1, 16, False);
    SetVisible(window_, 17, 32, False);
    SetVisible(window_, 1, 16, True);
    if (window_.GetOptionValue(Option::Option2) == True) {
        SetVisible(window_, 17, 32, True);
    }

    state_.Board.fill(0);
    const std::int16_t fieldCount = window_.GetOptionValue(Option::Option2) == True ? 32 : 16;
    Deal(fieldCount);

    state_.OpenGame = window_.GetCheckValue(CheckBox::Check1) == 0 ? 0 : 1;
    if (state_.OpenGame == 1) {
        const auto showMotifs = [this](std::int16_t from, std::int16_t to) {
            for (std::int16_t k = from; k <= to; ++k) {
                const auto motif =
                    static_cast<std::size_t>(state_.Board[static_cast<std::size_t>(k)]);
                window_.SetFieldPicture(window_.FieldByNumber(k), state_.MotifFiles[motif]);
            }
        };
        showMotifs(1, 16);
        if (window_.GetOptionValue(Option::Option2) == True) {
            showMotifs(17, 32);
        }
    }

    state_.Phase = 0;
    state_.Attempts = 0;
    window_.SetLabelCaption(Label::Label1, "Versuche:" + NumberText(state_.Attempts));
    state_.Hits = 0;
    window_.SetLabelCaption(Label::Label2, "Treffer:" + NumberText(state_.Hits));
}

} // namespace tandolo
