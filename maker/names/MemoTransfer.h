#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace tandolo {

// The longest word, with its margins, the photo reader hands back from a
// voice memo: more than a name may have, so that the maker can say how much
// too long a word is, and never more than this.
inline constexpr double MostMemoWordSeconds = 4.0;

// Why a voice memo gave no sound, as the reader found it.
enum class MemoTrouble : std::uint8_t {
    None,
    Unreadable,   // not a sound file in a format read here
    Damaged,      // its header is good, the rest broken or cut short
    TooLongMemo,  // longer than the reader decodes (MostMemoSeconds)
    LongWord,     // a word longer than MostMemoWordSeconds
    NoAacLibrary, // an M4A (AAC) memo, and FFmpeg's libraries are missing
};

// The reader decodes a memo's first minutes at most.
inline constexpr double MostMemoSeconds = 300.0;

// What the reader gives for a memo: its word at the names' rate (mono,
// NameSampleRate), cut with its margins, or why not. No samples and no
// trouble: nothing heard.
struct MemoSound {
    MemoTrouble trouble = MemoTrouble::None;
    std::vector<float> samples;
    double wordSeconds = 0.0; // LongWord: how long the word is
};

// How the reader hands a memo's sound back to the maker, and how the maker
// takes it: nothing where the bytes are not what EncodeMemoSound gives,
// with more samples than MostMemoWordSeconds, a trouble unknown or a
// sample that is no number; samples are kept within [-1, 1]. The maker
// trusts none of it: the reader may have been taken over by the memo.
QByteArray EncodeMemoSound(const MemoSound& sound);
std::optional<MemoSound> DecodeMemoSound(const QByteArray& bytes);

} // namespace tandolo
