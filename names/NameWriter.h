#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tandolo {

// The bytes of the name file for the samples (see NameFormat.h).
std::string EncodeNameFile(std::span<const std::int16_t> samples);

// Saves the samples as the name file at path. They go into a new file under
// a temporary name in the same folder, through to the disk, and are renamed
// into place only once complete, so a failure leaves the old name as it was.
// Returns 0, or the system's error number (for FileErrorText); EINVAL when
// there are no samples or more than MaxNameSamples.
int WriteNameFile(const std::string& path, std::span<const std::int16_t> samples);

} // namespace tandolo
