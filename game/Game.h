#pragma once

#include "game/GameState.h"

#include <cstdint>

namespace tandolo {

class Field;
class RandomSource;
class WindowOperations;

inline constexpr const char* BackPictureFile = "Picture0.bmp";

// The game's handlers. They run on the window's thread, each to its end, and
// change the screen only through the window operations.
class Game {
public:
    Game(WindowOperations& window, RandomSource& random);

    // Once, after the window has been created and before it is shown.
    void Form_Load();
    // New game; also the first deal from Form_Load.
    void Command1_Click();
    // A click on a visible field; field and n name the same field.
    void FieldClick(Field& field, std::int16_t n);
    // Cover-up of an unequal pair: a tick of Timer1, or forced by a click.
    void Timer1_Timer();

    const GameState& State() const { return state_; }

private:
    void Deal(std::int16_t fieldCount);
    std::int16_t FindFreeField(std::int16_t fieldCount);
    void FinishTurnOfPreviousGame();
    void OpenFirstField(Field& field, std::int16_t n);
    void OpenSecondField(Field& field, std::int16_t n);
    void CountAttempt();
    void TwoSecondPause();

    WindowOperations& window_;
    RandomSource& random_;
    GameState state_;
};

} // namespace tandolo
