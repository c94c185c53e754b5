// libFuzzer entry point for the voice memo path: every input is one memo
// file's bytes (libsndfile's formats, or M4A through FFmpeg), decoded as the
// photo reader's child decodes a memo, handed
// over as the child hands it and levelled as the maker levels it, and held
// to the properties every import has:
// - a memo with a trouble gives no samples; one without gives at most
//   MostMemoWordSeconds of finite samples at the names' rate;
// - what the child sends is what the maker takes, samples kept in [-1, 1];
// - a second decode of the same bytes gives the same;
// - the levelled name is refused, or at most MaxNameSeconds long;
// - no decode takes more than DecodeSeconds of the thread's processor time.
// A broken property aborts the run like a crash, with the reason.
#include "maker/names/AacMemo.h"
#include "maker/names/MemoDecoding.h"
#include "maker/names/MemoTransfer.h"
#include "maker/names/NameLevelling.h"
#include "names/NameFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tandolo;

constexpr double DecodeSeconds = 5.0;
int memoFile = -1;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The bytes as an open regular file, as the reader is given its memo.
MemoSound Decode(const std::uint8_t* data, std::size_t size, double& seconds) {
    if (ftruncate(memoFile, 0) != 0 ||
        pwrite(memoFile, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(memoFile, 0, SEEK_SET) != 0) {
        std::fprintf(stderr, "cannot write the memo file\n");
        std::abort();
    }
    const double start = ThreadSeconds();
    MemoSound sound = DecodeMemo(memoFile);
    seconds = ThreadSeconds() - start;
    return sound;
}

std::string Check(const std::uint8_t* data, std::size_t size) {
    double seconds = 0;
    const MemoSound sound = Decode(data, size, seconds);
    if (seconds > DecodeSeconds) {
        return "a memo took " + std::to_string(seconds) + " s";
    }
    if (sound.trouble != MemoTrouble::None && !sound.samples.empty()) {
        return "a memo with a trouble gave samples";
    }
    if (static_cast<double>(sound.samples.size()) > MostMemoWordSeconds * NameSampleRate) {
        return "more samples than a word may have: " + std::to_string(sound.samples.size());
    }
    if (!std::all_of(sound.samples.begin(), sound.samples.end(),
                     [](float sample) { return std::isfinite(sample); })) {
        return "a sample that is no number";
    }
    const std::optional<MemoSound> taken = DecodeMemoSound(EncodeMemoSound(sound));
    if (!taken || taken->trouble != sound.trouble ||
        taken->samples.size() != sound.samples.size()) {
        return "the maker does not take what the reader sends";
    }
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        if (taken->samples[i] != std::clamp(sound.samples[i], -1.0F, 1.0F)) {
            return "a sample changed on its way to the maker";
        }
    }
    const MemoSound again = Decode(data, size, seconds);
    if (again.trouble != sound.trouble || again.samples != sound.samples) {
        return "the same bytes gave another sound the second time";
    }
    const LevelledName name = LevelName(taken->samples);
    if (name.refusal == NameRefusal::None
            ? name.samples.empty() ||
                  static_cast<double>(name.samples.size()) > MaxNameSeconds * NameSampleRate
            : !name.samples.empty()) {
        return "a levelled name that is empty, too long, or refused with samples";
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As the reader's server loads FFmpeg's libraries for an MP4 memo.
    LoadAacDecoder();
    memoFile = memfd_create("aufnahme", MFD_CLOEXEC);
    return memoFile >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = Check(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "\nproperty broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
