#pragma once

#include <QStringList>

namespace tandolo {

// tandolo-bilder [-o FOLDER] PHOTO...: converts the photos in the order given
// into Picturea.bmp, Pictureb.bmp, ... in FOLDER (by default the own-pictures
// folder). The arguments are as QCoreApplication::arguments() gives them,
// program name first. Needs no display. Returns the exit status: 0 when every
// photo was saved, 1 when some were not, 2 for a wrong call.
int RunCommandLine(const QStringList& arguments);

} // namespace tandolo
