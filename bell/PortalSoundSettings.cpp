/*
 * Reads GNOME's sound settings through the desktop portal over D-Bus without blocking. The first
 * Current() calls Ask, which subscribes to SettingChanged and sends ReadAll asynchronously; until
 * the answer arrives, Current() returns whatever settings_ holds, which starts as the defaults.
 * Answered and Changed both pass each key and value to Take, which alone writes settings_.
 */
#include "bell/PortalSoundSettings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>

namespace tandolo {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString SoundGroup = QStringLiteral("org.gnome.desktop.sound");

} // namespace

PortalSoundSettings::PortalSoundSettings(const QDBusConnection& bus) : bus_(bus) {}

SoundSettings PortalSoundSettings::Current() {
    if (!asked_) {
        asked_ = true;
        Ask();
    }
    return settings_;
}

void PortalSoundSettings::Ask() {
    // asked_ is already set by then, so without a bus no later call asks again and the defaults
    // stay.
    if (!bus_.isConnected()) {
        return;
    }
    bus_.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(Changed(QDBusMessage)));
    // ReadAll, unlike Read, gives values unwrapped in every portal version.
    QDBusMessage question = QDBusMessage::createMethodCall(
        PortalService, PortalPath, SettingsInterface, QStringLiteral("ReadAll"));
    question << QStringList{SoundGroup};
    // Parented to this object, so the watcher is destroyed with it if no answer comes.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(question), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalSoundSettings::Answered);
}

void PortalSoundSettings::Answered(QDBusPendingCallWatcher* watcher) {
    // Deleted later rather than at once because this runs from the watcher's own finished signal.
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    // An error reply or an answer of any other shape leaves the settings as they are.
    if (reply.type() != QDBusMessage::ReplyMessage ||
        reply.signature() != QLatin1String("a{sa{sv}}")) {
        return;
    }
    const auto groups = qdbus_cast<QMap<QString, QVariantMap>>(reply.arguments().constFirst());
    // A portal that lacks the group gives an empty map here, so nothing changes.
    const QVariantMap values = groups.value(SoundGroup);
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        Take(entry.key(), entry.value());
    }
}

void PortalSoundSettings::Changed(const QDBusMessage& signal) {
    const QList<QVariant> arguments = signal.arguments();
    // The signature is checked first, so the three arguments indexed below are known to exist.
    if (signal.signature() == QLatin1String("ssv") && arguments.at(0).toString() == SoundGroup) {
        Take(arguments.at(1).toString(), qvariant_cast<QDBusVariant>(arguments.at(2)).variant());
    }
}

// Values of another type than the desktop's own are no choice of the user's.
void PortalSoundSettings::Take(const QString& key, const QVariant& value) {
    if (key == QLatin1String("event-sounds") && value.typeId() == QMetaType::Bool) {
        settings_.eventSounds = value.toBool();
    } else if (key == QLatin1String("theme-name") && value.typeId() == QMetaType::QString) {
        const QString theme = value.toString();
        settings_.theme = theme.isEmpty() ? SoundSettings{}.theme : theme.toStdString();
    }
}

} // namespace tandolo
