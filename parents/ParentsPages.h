#pragma once

namespace tandolo {

class WindowOperations;

// Shows the four information pages for parents, one after another.
void Command2_Click(WindowOperations& window);

} // namespace tandolo
