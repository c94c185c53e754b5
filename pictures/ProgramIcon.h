#pragma once

#include <QIcon>

namespace tandolo {

// The program's window icon in the small sizes window managers use, from resources compiled
// into the tandolo_icon library.
QIcon ProgramIcon();

} // namespace tandolo
