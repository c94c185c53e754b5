#include "parents/ParentsPages.h"

#include "game/WindowOperations.h"

namespace tandolo {

void Command2_Click(WindowOperations& window) {
    window.ShowMessageBox("Liebe Eltern,\r\r", MB_OK, "Hinweise für die Eltern (1)");
}

} // namespace tandolo
