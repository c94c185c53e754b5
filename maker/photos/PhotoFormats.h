#pragma once

#include "maker/photos/PhotoRead.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <span>

class QImageReader;

namespace tandolo {

// A format a photo may come in, and how it is read. Adding a format is a
// reader file and a row in PhotoFormats.cpp.
struct PhotoFormat {
    const char* label;    // the name a parent knows, such as "JPEG"
    const char* patterns; // the usual suffixes, such as "*.jpg *.jpeg"
    // Qt's name for its reader where Qt's readers tell the format by the
    // content and decode it; null for formats that tell themselves.
    const char* qtName;
    // Whether the file's first bytes are this format's; null where Qt's
    // reader tells.
    bool (*isMine)(const QByteArray& head);
    // Reads the photo upright: first what it would cost, refusing what
    // costs too much, then the pixels. `reader` is Qt's reader on the file
    // for the formats Qt tells, null for the others.
    PhotoRead (*read)(PhotoFile& photo, QImageReader* reader);
};

// Every format, in the order a parent reads them.
std::span<const PhotoFormat> PhotoFormats();

// Name patterns of the photo files ConvertPhoto can read here, such as
// "*.jpg", for a help text.
QStringList PhotoNamePatterns();

// The file dialog's filters: the photos ConvertPhoto can read, the formats
// named, whatever the case of the names' suffixes ("*.JPG", "*.Heic"); then
// all files.
QStringList PhotoDialogFilters();

// The pattern matching its suffix in any case, for matchers that tell case
// ("*.jpg" becomes "*.[jJ][pP][gG]").
QString AnyCasePattern(const QString& pattern);

} // namespace tandolo
