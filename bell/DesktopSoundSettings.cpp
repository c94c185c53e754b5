/*
 * Reads the desktop's event sound choices from the X settings manager over the application's own
 * xcb connection. ReadXSoundSettings takes that connection from Qt's X11 native interface, and
 * ReadXSettings finds the settings selection for the screen $DISPLAY names, asks the window that
 * owns it for the settings property and hands the bytes to ParseXSettings. Of the resulting map,
 * two keys overwrite the defaults, each only when its value has the expected type. Any step that
 * fails leaves the defaults.
 */
#include "bell/DesktopSoundSettings.h"

#include "bell/XSettings.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace tandolo {

namespace {

// xcb hands out replies allocated with malloc.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// The reply is freed on every return path, including the early ones.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// Where the settings property is larger than this, it is no settings manager's.
constexpr std::uint32_t MaxPropertyWords = 64 * 1024;

// Only sends the request; with only_if_exists at 0 the server creates the atom, so the reply comes
// later through Atom.
xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* connection, const std::string& name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t Atom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<XSettingMap> ReadXSettings(xcb_connection_t* connection) {
    // The settings are per screen; the screen is the one $DISPLAY names.
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A zero result means $DISPLAY could not be parsed, and screen 0 is used; for example, ":0.1"
    // gives screen 1 and the selection "_XSETTINGS_S1".
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    // The host name is allocated for the caller and is not needed here; freeing a null pointer
    // does nothing.
    std::free(host);
    // Both questions go out before the first answer is awaited.
    const xcb_intern_atom_cookie_t selectionCookie =
        AskAtom(connection, "_XSETTINGS_S" + std::to_string(screen));
    const xcb_intern_atom_cookie_t propertyCookie = AskAtom(connection, "_XSETTINGS_SETTINGS");
    const xcb_atom_t selection = Atom(connection, selectionCookie);
    const xcb_atom_t property = Atom(connection, propertyCookie);
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const ReplyPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    // A selection without an owner means no settings manager is running on this screen.
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // The length is counted in 32-bit units, so at most 256 KiB are fetched, starting at offset 0
    // and not deleting the property.
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, owner->owner, property, property, 0, MaxPropertyWords),
        nullptr));
    // bytes_after above zero means the property is longer than what was fetched, so it is rejected
    // rather than parsed cut short.
    if (!reply || reply->format != 8 || reply->bytes_after != 0) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::byte*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return ParseXSettings({bytes, length});
}

} // namespace

SoundSettings ReadXSoundSettings() {
    SoundSettings settings;
    // Null before the application exists or when it does not run on xcb; both give the defaults.
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return settings;
    }
    const std::optional<XSettingMap> xsettings = ReadXSettings(x11->connection());
    if (!xsettings) {
        return settings;
    }
    if (const auto found = xsettings->find("Net/EnableEventSounds"); found != xsettings->end()) {
        if (const auto* enabled = std::get_if<std::int32_t>(&found->second)) {
            // Any nonzero integer counts as switched on; a value of another type leaves the
            // default.
            settings.eventSounds = *enabled != 0;
        }
    }
    if (const auto found = xsettings->find("Net/SoundThemeName"); found != xsettings->end()) {
        if (const auto* theme = std::get_if<std::string>(&found->second);
            theme && !theme->empty()) {
            settings.theme = *theme;
        }
    }
    return settings;
}

} // namespace tandolo
