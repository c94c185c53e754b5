#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace tandolo {

// A colour setting, channels in the order the format stores them.
struct XSettingColor {
    std::uint16_t red = 0;
    std::uint16_t blue = 0;
    std::uint16_t green = 0;
    std::uint16_t alpha = 0;

    bool operator==(const XSettingColor&) const = default;
};

using XSettingValue = std::variant<std::int32_t, std::string, XSettingColor>;
using XSettingMap = std::map<std::string, XSettingValue>;

// Reads the settings an X settings manager publishes in the
// _XSETTINGS_SETTINGS property of its selection window, in either byte
// order. Nothing when the data is cut short or has an unknown setting type.
std::optional<XSettingMap> ParseXSettings(std::span<const std::byte> data);

} // namespace tandolo
