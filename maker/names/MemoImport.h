#pragma once

#include "maker/names/NameLevelling.h"

#include <QString>

namespace tandolo {

// Why a voice memo gave no name. The front ends say it in German (wording).
enum class MemoProblemKind {
    None,
    NoMemo,       // no file named
    NotFound,     // nothing of that name
    NotAFile,     // a folder or a device
    FileTooLarge, // more bytes than any voice memo has
    Unopenable,   // there, but not readable
    Unreadable,   // not a sound file in a format read here
    NoAacLibrary, // an M4A (AAC) memo, and FFmpeg's libraries are missing
    Damaged,      // a good header, broken or cut short after it
    TooLongMemo,  // longer than the reader decodes
    ReaderFailed, // the reader crashed, hung or ran out of memory
    Refused,      // read, but silent or its word too long (see refusal)
};

struct MemoProblem {
    MemoProblemKind kind = MemoProblemKind::None;
    NameRefusal refusal = NameRefusal::None; // Refused: why
    double seconds = 0.0;                    // TooLong: the word's length
};

// A voice memo made into a place's name, or why not.
struct ImportedName {
    LevelledName name;
    MemoProblem problem = {};
};

// The most bytes a memo may have: minutes of uncompressed sound.
inline constexpr qint64 MostMemoBytes = qint64{256} << 20;

// Reads a voice memo (WAV, FLAC, Ogg Vorbis, Ogg Opus, MP3, and M4A where
// FFmpeg's libraries are installed: AacMemo.h) in the photo
// reader process, which hands back its word at the names' rate, and makes
// it fit for a name (LevelName). The maker opens the memo and trusts nothing
// the reader sends. Safe to call from several threads at once.
ImportedName ImportMemo(const QString& memoPath);

} // namespace tandolo
