#pragma once

#include "maker/names/MemoTransfer.h"

namespace tandolo {

// Decodes the voice memo open at `fd` with libsndfile (WAV, FLAC, Ogg
// Vorbis, Ogg Opus, MP3), at most MostMemoSeconds of it, mixed to mono, and
// gives its word with the margins FindWord keeps, at NameSampleRate. Runs
// in the photo reader's confined child: reads the file and nothing else.
MemoSound DecodeMemo(int fd);

} // namespace tandolo
