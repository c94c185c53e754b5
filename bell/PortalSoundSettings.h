#pragma once

#include "bell/DesktopSoundSettings.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace tandolo {

// The desktop's event sound choices as its settings portal offers them
// (org.freedesktop.portal.Settings; GNOME's namespace org.gnome.desktop.sound,
// keys event-sounds and theme-name), for window systems that have no X
// settings manager. Nothing is asked before the first Current(): that call
// sends the question and gives the defaults, and the answer, which comes
// while the player is still choosing a second field, replaces them. Changes
// follow through the portal's SettingChanged signal. Where no portal
// answers, or it does not know the namespace (KDE's portal), the defaults
// stay. The event loop never waits for the portal.
class PortalSoundSettings final : public QObject {
    Q_OBJECT

public:
    explicit PortalSoundSettings(const QDBusConnection& bus);

    SoundSettings Current();

private Q_SLOTS:
    // QtDBus hands bus signals only to slots it finds by name.
    void Changed(const QDBusMessage& signal);

private:
    void Ask();
    void Answered(QDBusPendingCallWatcher* watcher);
    void Take(const QString& key, const QVariant& value);

    QDBusConnection bus_;
    SoundSettings settings_;
    bool asked_ = false;
};

} // namespace tandolo
