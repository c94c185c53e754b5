#pragma once

#include <QSize>

class QWidget;

namespace tandolo {

// Gives a top-level window the size it wants where its screen's free area
// has room for it, and no more than that area where not, and moves it into
// that area. The window manager's frame counts once it is known.
void FitToScreen(QWidget& window, QSize wanted);

// Fits a window about to be shown as FitToScreen does, and once more when the
// window manager has framed it, should its frame take it past the screen's
// free area (a dialog as high as a small screen loses its buttons below).
void FitToScreenFramed(QWidget& window, QSize wanted);

// The size the window's layout wants at the layout's preferred width, with
// labels that wrap given the lines they need at that width.
QSize WantedSize(const QWidget& window);

} // namespace tandolo
