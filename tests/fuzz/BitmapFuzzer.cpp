// libFuzzer entry point: every input is one picture file's bytes, fed through
// the game's own decode path and held to the properties every read has.
#include "fuzz/DecodeProperties.h"
#include "picturefiles/BitmapDecoder.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Image plugins are looked up through the application's library paths.
    static QCoreApplication application(*argc, *argv);
    tandolo::PrepareBitmapDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string failure = tandolo::test::CheckDecodeProperties(bytes);
    if (!failure.empty()) {
        std::fprintf(stderr, "\nproperty broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
