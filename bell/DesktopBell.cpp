#include "bell/DesktopBell.h"

#include "bell/CanberraBackend.h"
#include "bell/DesktopSoundSettings.h"
#include "bell/PortalSoundSettings.h"

#include <QApplication>

namespace tandolo {

namespace {

// Where the desktop's choices come from on the window system the program is
// shown on. X11 has them in its settings manager, read anew at every call;
// Wayland has none, so there the settings portal on the session bus tells
// them. Nothing is asked before the first call, which comes when the bell is
// readied, not at start-up.
std::function<SoundSettings()> DesktopSoundSettings() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        return ReadXSoundSettings;
    }
    if (!platform.startsWith(QLatin1String("wayland"))) {
        return [] { return SoundSettings{}; };
    }
    auto portal = std::make_shared<std::unique_ptr<PortalSoundSettings>>();
    return [portal] {
        if (!*portal) {
            *portal = std::make_unique<PortalSoundSettings>(QDBusConnection::sessionBus());
        }
        return (*portal)->Current();
    };
}

} // namespace

std::unique_ptr<EventSound> MakeDesktopBell() {
    return std::make_unique<EventSound>(std::make_unique<CanberraBackend>(), DesktopSoundSettings(),
                                        [] { QApplication::beep(); });
}

} // namespace tandolo
