#include "window/ModalToPlayer.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QWindow>

namespace tandolo {

namespace {

bool IsPlayerInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Drops the player's input to every window but one while it lives. Input
// reaches a window's QWindow first and its widgets after, so both are
// looked at.
class InputGate final : public QObject {
public:
    explicit InputGate(QWidget& open) : open_(open) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        return IsPlayerInput(event->type()) && !Inside(receiver);
    }

private:
    bool Inside(QObject* receiver) const {
        if (const auto* widget = qobject_cast<QWidget*>(receiver)) {
            return widget->window() == &open_;
        }
        if (const auto* window = qobject_cast<QWindow*>(receiver)) {
            return window == open_.windowHandle();
        }
        return true;
    }

    QWidget& open_;
};

} // namespace

void ShowModalToPlayer(QDialog& dialog) {
    const InputGate gate(dialog);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // A message box makes itself modal; the gate stands in for that.
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    // Returns at once, too, when the application is ending.
    loop.exec(QEventLoop::DialogExec);
}

} // namespace tandolo
