#pragma once

#include "maker/names/MemoTransfer.h"

#include <vector>

namespace tandolo {

// The Debian package whose libraries read M4A (AAC) memos.
inline constexpr const char* AacPackage = "libavformat59";

// Loads FFmpeg's libavformat and libavcodec, of the major version built
// against, where they are installed: the maker reads M4A memos through them
// and needs them for nothing else, so they are loaded at the first such
// memo, before its reader's child is confined. False where they are not.
bool LoadAacDecoder();

// A memo's sound as decoded: mono at its own rate, or why not.
struct DecodedMemo {
    std::vector<float> mono;
    int rate = 0;
    MemoTrouble trouble = MemoTrouble::None;
};

// Decodes the first audio stream of the MP4 (M4A) file open at `fd`, at most
// MostMemoSeconds of it, mixed to mono. NoAacLibrary where LoadAacDecoder
// found no libraries.
DecodedMemo DecodeMp4Memo(int fd);

} // namespace tandolo
