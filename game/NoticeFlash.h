#pragma once

namespace tandolo {

class WindowOperations;

// A tick of the notice timer: moves the version notice on to its next text
// colour, and stops the timer after the third change.
void Timer2_Timer(WindowOperations& window);

} // namespace tandolo
