#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tandolo {

// A name's sound as read from its file: mono 16-bit samples at the rate.
struct NameSound {
    std::vector<std::int16_t> samples;
    std::uint32_t rate = 0;
    // Empty when the samples are good; otherwise why the file was refused,
    // in a few English words for one line on standard error.
    std::string problem;
    // The file does not exist: a place without a name, nothing to report.
    bool missing = false;

    bool Ok() const { return problem.empty(); }
};

// Checks the bytes of a whole name file (see NameFormat.h) and gives its
// samples. Every other layout is refused; nothing is read outside the bytes.
NameSound ParseNameFile(std::span<const std::uint8_t> bytes);

// Reads a name file, whatever the path names: anything but a regular file of
// at most MaxNameFileBytes is refused before it is read, without waiting on a
// FIFO or device, and no more than one byte past its size is ever read.
NameSound ReadNameFile(const std::string& path);

} // namespace tandolo
