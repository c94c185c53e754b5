#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tandolo {

// Qt's name of a photo format ConvertPhoto reads through Qt's image readers,
// such as "jpeg"; HEIF, HEIC and AVIF are read through libheif instead.
bool IsQtPhotoFormat(const QByteArray& format);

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
