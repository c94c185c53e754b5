#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tandolo {

class Field;

inline constexpr std::int16_t FieldTotal = 32;
inline constexpr std::int16_t MotifTotal = 26;

// The state of one game. Zero, empty and without field references when the
// window is created.
struct GameState {
    // Board[k]: motif on field k (1..26), 0 when empty. Board[0] is always 0.
    std::array<std::int16_t, FieldTotal + 1> Board{};
    // MotifFiles[m]: picture file of motif m; MotifFiles[0] stays empty.
    std::array<std::string, MotifTotal + 1> MotifFiles{};
    // 0 no field open, 1 one field open, 2 an unequal pair waits for cover-up.
    std::int16_t Phase = 0;
    // 1 open play, 0 concealed play.
    std::int16_t OpenGame = 0;
    std::int16_t Attempts = 0;
    std::int16_t Hits = 0;
    Field* FirstField = nullptr; // non-owning
    std::int16_t FirstIndex = 0;
    Field* SecondField = nullptr; // non-owning
};

} // namespace tandolo
