#pragma once

#include <cstddef>
#include <span>

namespace tandolo {

// The silence kept before and after a word at most.
inline constexpr double KeptSilenceSeconds = 0.15;
// What is actually kept: a little less, so that the steps of the search stay
// inside the bound.
inline constexpr double WordMarginSeconds = 0.1;

// Where the word of a recording lies, with its margins of silence.
struct WordSpan {
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last sample
    bool silent = false; // nothing that could be a word
};

// Finds the word in mono samples at `rate`: the first and the last 10 ms
// step whose level comes near the loudest step's and stands out of the
// room's noise, with WordMarginSeconds of what lies before and after (where
// there is that much). Silence is judged against the recording's own loudest
// step and noise, so that a quiet memo loses its pauses as a loud one does;
// a recording whose loudest step stays below -60 dBFS is silent.
WordSpan FindWord(std::span<const float> samples, int rate);

} // namespace tandolo
