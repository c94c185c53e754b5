// libFuzzer entry point for the game's reader of name files: every input is
// one file's bytes, read from a file as the game reads it, and held to the
// properties every read has:
// - a name is up to 2 s of mono samples at 48000 Hz, no more samples than the
//   bytes hold, and written again it reads back the same;
// - anything else is refused with a reason and no samples;
// - reading the file gives what checking the bytes gives.
// A broken property aborts the run like a crash, with the reason.
#include "names/NameFile.h"
#include "names/NameFormat.h"
#include "names/NameWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tandolo;

int nameFile = -1;

[[noreturn]] void Broken(const char* property) {
    std::fprintf(stderr, "\nproperty broken: %s\n", property);
    std::abort();
}

NameSound ReadAsFile(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(nameFile, 0) != 0 ||
        (size > 0 && pwrite(nameFile, data, size, 0) != static_cast<ssize_t>(size))) {
        Broken("cannot write the name file");
    }
    return ReadNameFile("/proc/self/fd/" + std::to_string(nameFile));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    nameFile = memfd_create("Picturea.wav", MFD_CLOEXEC);
    if (nameFile < 0) {
        Broken("no memory file");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const NameSound parsed = ParseNameFile(std::span(data, size));
    if (parsed.Ok()) {
        if (parsed.rate != NameSampleRate || parsed.samples.empty() ||
            parsed.samples.size() > MaxNameSamples || parsed.samples.size() * 2 + 44 > size) {
            Broken("an accepted name is not up to 2 s of 48000 Hz samples the bytes hold");
        }
        const std::string again = EncodeNameFile(parsed.samples);
        const NameSound reread = ParseNameFile(
            std::span(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()));
        if (!reread.Ok() || reread.samples != parsed.samples) {
            Broken("a name written again does not read back the same");
        }
    } else if (!parsed.samples.empty() || parsed.missing) {
        Broken("a refused name has samples or counts as missing");
    }
    const NameSound read = ReadAsFile(data, size);
    if (read.problem != parsed.problem || read.samples != parsed.samples) {
        Broken("reading the file differs from checking its bytes");
    }
    return 0;
}
