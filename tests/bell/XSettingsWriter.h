#pragma once

#include "bell/XSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tandolo::test {

// Writes the data an X settings manager publishes, settings in the given
// order, in little-endian or big-endian byte order.
std::vector<std::byte>
WriteXSettings(const std::vector<std::pair<std::string, XSettingValue>>& settings,
               bool bigEndian = false, std::uint32_t serial = 1);

} // namespace tandolo::test
