#pragma once

#include "game/GameState.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tandolo::test {

inline std::size_t Cell(int k) {
    return static_cast<std::size_t>(k);
}

// The other field holding the same motif as field k.
inline std::int16_t Partner(const GameState& state, int k) {
    for (std::int16_t other = 1; other <= FieldTotal; ++other) {
        if (other != k && state.Board[Cell(other)] != 0 &&
            state.Board[Cell(other)] == state.Board[Cell(k)]) {
            return other;
        }
    }
    throw std::logic_error("field " + std::to_string(k) + " has no partner");
}

// The lowest field in play whose motif is none of the given fields' motifs.
inline std::int16_t FieldWithOtherMotif(const GameState& state, int a, int b = 0) {
    for (std::int16_t k = 1; k <= FieldTotal; ++k) {
        const auto motif = state.Board[Cell(k)];
        if (motif != 0 && motif != state.Board[Cell(a)] &&
            (b == 0 || motif != state.Board[Cell(b)])) {
            return k;
        }
    }
    throw std::logic_error("no field with another motif");
}

inline const std::string& MotifFileOf(const GameState& state, int k) {
    return state.MotifFiles[Cell(state.Board[Cell(k)])];
}

} // namespace tandolo::test
