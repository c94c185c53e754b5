#include "bell/DesktopBell.h"

#include "bell/CanberraBackend.h"
#include "bell/DesktopSoundSettings.h"

#include <QApplication>

namespace tandolo {

std::unique_ptr<EventSound> MakeDesktopBell() {
    return std::make_unique<EventSound>(std::make_unique<CanberraBackend>(),
                                        ReadDesktopSoundSettings, [] { QApplication::beep(); });
}

} // namespace tandolo
