/*
 * Builds one icon from the embedded PNGs at 16, 22, 24, 32 and 48 pixels.
 */
#include "pictures/ProgramIcon.h"

namespace tandolo {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        icon.addFile(QStringLiteral(":/tandolo/icons/tandolo-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace tandolo
