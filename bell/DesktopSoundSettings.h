#pragma once

#include <string>

namespace tandolo {

// The desktop's choices for event sounds.
struct SoundSettings {
    bool eventSounds = true;
    std::string theme = "freedesktop";

    bool operator==(const SoundSettings&) const = default;
};

// Reads them from the X settings manager (Net/EnableEventSounds and
// Net/SoundThemeName) when the program runs on X11 and a manager is there;
// otherwise gives the defaults. Two round trips to the X server.
SoundSettings ReadXSoundSettings();

} // namespace tandolo
