#pragma once

#include "maker/photos/PhotoRead.h"

#include <QSize>
#include <QString>

namespace tandolo {

// What the picture maker tells the parent, in German, in the same words in
// its window and on its command line. Why a file could not be written is
// told by the writer (picturefiles/FileErrorText.h), the same way for both.

// A photo as every message names it: its file name in German quotes, or the
// whole path where it has no file name: "„b.jpg“".
QString QuotedName(const QString& photoPath);

// Why a photo gave no picture, naming the file.
QString PhotoProblemText(const QString& photoPath, const PhotoProblem& problem);

// A photo smaller than a picture is used, with this note.
QString SmallPhotoText(const QString& photoPath, QSize size);

// The converter gave neither a picture nor a reason.
QString NoPictureText(const QString& photoPath);

// A photo dropped from elsewhere than this computer, by its name.
QString NotLocalText(const QString& name);

// The name a parent reads for a place, as the window labels it: "Rückseite"
// for the back picture, the motif's letter for the others.
QString PlaceCaption(int place);

// The place in a sentence: "Platz c", or "die Rückseite".
QString PlaceName(int place);

// "1 Foto", "2 Fotos".
QString PhotoCount(int count);

// "3 Fotos blieben übrig: alle Plätze sind belegt."
QString LeftOverText(int count);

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

// A PDF of cards saved, named as given: "Karten gespeichert: „karten.pdf“
// (6 Seiten)."
QString CardsSavedText(const QString& pdfPath, int pages);

// Why a PDF of cards was not saved, naming it as given.
QString CardsNotSavedText(const QString& pdfPath, const QString& why);

// A place's cards printed from its 80 x 80 picture because its photo gave
// none: "Die Karten von Platz c kommen aus dem kleinen Bild: „b.jpg“ wurde
// nicht gefunden."
QString CardsFromPictureText(int place, const QString& problem);

// The game could not be started.
QString GameNotStartedText(const QString& program);

// Why the window cannot open where there is no display.
QString NoDisplayText();

} // namespace tandolo
