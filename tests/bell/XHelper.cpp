// What the sound tests need of an X server beyond the Python harness:
//   tandolo_x_helper xsettings NAME=i:NUMBER|NAME=s:TEXT ...
//     acts as the settings manager of the default screen, publishing the
//     given settings; prints "ready" once it owns the selection and stays
//     until its standard input closes.
#include "bell/XSettingsWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Interns name with only_if_exists at 0, so the server creates the atom when it is new; a failed
// request gives no reply, and then XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

int Fail(const char* message) {
    std::fprintf(stderr, "tandolo_x_helper: %s\n", message);
    return 1;
}

// Builds the settings from argv[2] onward in the given order. An argument needs '=', a type letter
// and ':' at equals+2, so "A=i:5" gives the integer setting A = 5. A letter other than 'i' is
// stored as text.
int ServeSettings(xcb_connection_t* connection, int screenNumber, int argc, char** argv) {
    std::vector<std::pair<std::string, tandolo::XSettingValue>> settings;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos || argument.size() < equals + 3 ||
            argument[equals + 2] != ':') {
            return Fail("settings look like NAME=i:NUMBER or NAME=s:TEXT");
        }
        const std::string name = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 3);
        if (argument[equals + 1] == 'i') {
            settings.emplace_back(name, static_cast<std::int32_t>(std::stol(value)));
        } else {
            settings.emplace_back(name, value);
        }
    }
    // The whole settings blob is written in the writer's default byte order and serial.
    const std::vector<std::byte> data = tandolo::test::WriteXSettings(settings);

    // Walks to the screen whose number xcb_connect reported, stopping at the last screen if there
    // are fewer.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t window = xcb_generate_id(connection);
    // A 1x1 input-only child of the root window serves only to hold the settings property and own
    // the selection; it is never mapped.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = Atom(connection, "_XSETTINGS_SETTINGS");
    // The property uses _XSETTINGS_SETTINGS as both its name and its type, with 8-bit format, so
    // its length is counted in bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, property, 8,
                        static_cast<std::uint32_t>(data.size()), data.data());
    const xcb_atom_t selection = Atom(connection, "_XSETTINGS_S" + std::to_string(screenNumber));
    // Setting the owner has no reply, and it can fail, for example when another settings manager
    // holds the selection, so the owner is read back and checked before "ready" is printed.
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner == window;
    std::free(owner);
    if (!owned) {
        return Fail("could not take the settings selection");
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    // Holds the connection, and with it the selection and the published property, until standard
    // input reaches end of file or a read fails.
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Fail("usage: tandolo_x_helper xsettings SETTING...");
    }
    int screen = 0;
    // A null display name means DISPLAY is used; screen receives the number of its default screen.
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        // A connection in error still has to be disconnected to free it.
        xcb_disconnect(connection);
        return Fail("cannot connect to the X server");
    }
    int result = 1;
    if (std::strcmp(argv[1], "xsettings") == 0) {
        result = ServeSettings(connection, screen, argc, argv);
    } else {
        result = Fail("usage: tandolo_x_helper xsettings SETTING...");
    }
    xcb_disconnect(connection);
    return result;
}
