#pragma once

namespace tandolo {

class WindowOperations;

// Shows the four information pages for parents, one after another, each in a
// modal box with an OK button; touches nothing of the game.
void Command2_Click(WindowOperations& window);

} // namespace tandolo
