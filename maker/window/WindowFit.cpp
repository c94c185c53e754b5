#include "maker/window/WindowFit.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>

namespace tandolo {

namespace {

using namespace std::chrono_literals;

constexpr auto FramedAfter = 200ms;

} // namespace

void FitToScreen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect free = screen->availableGeometry();
    // Known once the window manager has framed the window; until then the
    // window may come out a little too large, and is fitted again.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize size = wanted.boundedTo(free.size() - frame).expandedTo(window.minimumSize());
    window.resize(size);
    QRect outer(window.frameGeometry().topLeft(), size + frame);
    if (!free.contains(outer)) {
        outer.moveCenter(free.center());
        outer.moveTopLeft(
            QPoint(std::max(outer.left(), free.left()), std::max(outer.top(), free.top())));
        window.move(outer.topLeft());
    }
}

void FitToScreenFramed(QWidget& window, QSize wanted) {
    FitToScreen(window, wanted);
    // The frame is known a moment after the window is mapped.
    QTimer::singleShot(FramedAfter, &window, [&window] {
        const QScreen* screen = window.screen();
        if (screen != nullptr && window.isVisible() &&
            !screen->availableGeometry().contains(window.frameGeometry())) {
            FitToScreen(window, window.size());
        }
    });
}

QSize WantedSize(const QWidget& window) {
    QSize size = window.sizeHint();
    if (window.hasHeightForWidth()) {
        size.setHeight(std::max(size.height(), window.heightForWidth(size.width())));
    }
    return size;
}

} // namespace tandolo
