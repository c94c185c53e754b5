#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

class QWidget;

namespace tandolo {

// Qt drops a window manager's request to close a window while a modal box
// blocks that window, so the end-of-game box or a parents' page would keep
// the program running. On X11 this filter sees the request for the main
// window first and, while a box is open, quits the application: closing the
// window always ends the program.
class CloseRequestFilter final : public QAbstractNativeEventFilter {
public:
    explicit CloseRequestFilter(QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool IsCloseRequest(const void* event) const;

    QWidget& window_;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t deleteWindowAtom_ = 0;
};

} // namespace tandolo
