#include "window/CloseRequestFilter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace tandolo {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

CloseRequestFilter::CloseRequestFilter(QWidget& window) : window_(window) {
    // Elsewhere (offscreen, Wayland) the filter stays idle.
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    protocolsAtom_ = InternAtom(x11->connection(), "WM_PROTOCOLS");
    deleteWindowAtom_ = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (deleteWindowAtom_ == XCB_ATOM_NONE || eventType != "xcb_generic_event_t" ||
        !IsCloseRequest(message)) {
        return false;
    }
    // Without a box Qt closes the window itself. With one, quitting closes
    // every window, the box among them, and ends all event loops, so further
    // boxes of the handler that opened it return at once.
    if (QApplication::activeModalWidget() != nullptr) {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
}

bool CloseRequestFilter::IsCloseRequest(const void* message) const {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    return client->format == 32 && client->type == protocolsAtom_ &&
           client->data.data32[0] == deleteWindowAtom_ && window_.internalWinId() != 0 &&
           client->window == window_.internalWinId();
}

} // namespace tandolo
