#pragma once

class QDialog;

namespace tandolo {

// Shows the dialog over its parent window and returns once the dialog is
// closed or the application is told to end. Until then no other window of
// the program takes the player's clicks or keys.
//
// Qt's own modality is not used for this: Qt drops the window system's
// request to close a window that a modal dialog blocks (on X11 without a
// trace, on Wayland depending on the version), so the main window could not
// be closed while a box is open. Blocked here instead, the main window gets
// its close request on every window system, as at any other time.
void ShowModalToPlayer(QDialog& dialog);

} // namespace tandolo
