#pragma once

#include "bell/EventSound.h"

#include <memory>

namespace tandolo {

// The bell the program rings: the desktop's bell event sound through the
// sound server, or the window system's plain beep where no sound can be played.
std::unique_ptr<EventSound> MakeDesktopBell();

} // namespace tandolo
