#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tandolo {

// What tandolo-bilder was asked to do by its arguments.
struct MakerCall {
    bool window = false; // no arguments: the window
    bool play = false;   // --spielen alone: become the game
    bool help = false;
    std::optional<QString> folder;
    std::optional<QString> cards; // --karten: the PDF of cards to write
    QStringList photos;
    int namePlace = 0; // --name PLATZ: the place 1..26 a name is for
    // The recording for the name, or empty to record from the microphone:
    // then AUFNAHME, the one file after --name, is in photos.
    QString problem; // a wrong call, in German
};

// Reads the arguments as QCoreApplication::arguments() gives them, program
// name first. The one place that knows the program's options.
MakerCall ParseCall(const QStringList& arguments);

// tandolo-bilder [-o FOLDER] --name PLACE [RECORDING]: takes the recording,
// or records from the default microphone, as the spoken name of a place and
// saves it beside the pictures (names/NamePlaces.h). 0 saved, 1 refused, 2 a
// wrong call.
//
// tandolo-bilder [-o FOLDER] PHOTO...: converts the photos in the order given
// into Picturea.bmp, Pictureb.bmp, ... in FOLDER (by default the own-pictures
// folder). tandolo-bilder [-o FOLDER] --karten FILE.pdf: the folder's
// pictures as cards to print. Needs no display. Returns the exit status: 0
// when every photo, or the PDF, was saved, 1 when some were not, 2 for a
// wrong call.
int RunCommandLine(const MakerCall& call);

} // namespace tandolo
