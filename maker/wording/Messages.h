#pragma once

#include <QString>

namespace tandolo {

// What the picture maker tells the parent, in German, in the same words in
// its window and on its command line. Why a file could not be written is
// told by the writer (picturefiles/FileErrorText.h), the same way for both.

// The name a parent reads for a place, as the window labels it: "Rückseite"
// for the back picture, the motif's letter for the others.
QString PlaceCaption(int place);

// The place in a sentence: "Platz c", or "die Rückseite".
QString PlaceName(int place);

// "1 Foto", "2 Fotos".
QString PhotoCount(int count);

// A photo refused for a place because it looks like the picture of another:
// "„b.jpg“ sieht aus wie das Bild auf Platz c."
QString LooksLikeText(const QString& photoPath, int otherPlace);

// Two places that already show look-alike pictures, such as pictures put
// into the folder by hand.
QString PlacesLookAlikeText(int place, int otherPlace);

// Below the places when some of them look alike.
QString UnfairBoardText();

// How many of the photos of a command line were not saved.
QString NotSavedText(int failed, int total);

// The game could not be started.
QString GameNotStartedText(const QString& program);

// Why the window cannot open where there is no display.
QString NoDisplayText();

} // namespace tandolo
