#pragma once

#include <QIcon>

namespace tandolo {

// The program's window icon in all rendered sizes, from resources compiled
// into the tandolo_icon library.
QIcon ProgramIcon();

} // namespace tandolo
