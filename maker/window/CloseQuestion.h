#pragma once

#include "maker/places/PlaceEdits.h"

#include <QString>

class QWidget;

namespace tandolo {

// What the parent answers when the maker's window is closed with work that
// would be lost.
enum class CloseAnswer { Save, Discard, Cancel };

// Asks over the window whether to close while photos are still being
// converted (closing drops them; saving is not offered) or with changes not
// saved; waits for the answer. Cancel is the answer to Escape.
CloseAnswer AskBeforeClosing(QWidget* window, bool converting, const PlaceEdits& edits);

// What closing without saving would lose: "Noch nicht gespeichert: 2 neue
// Bilder und 1 Bild, das entfernt wird."
QString UnsavedText(const PlaceEdits& edits);

} // namespace tandolo
