#pragma once

#include <QString>
#include <QStringList>

namespace tandolo {

// The photos lying in a folder, not in its sub-folders: the files named as
// the maker's photos are (PhotoNamePatterns, in any case), hidden ones left
// out, in the order a parent reads their names ("IMG_2" before "IMG_10").
// Empty where the folder is missing or unreadable.
QStringList PhotosInFolder(const QString& folder);

// The photos a parent chose, folders given for the photos in them (not in
// their sub-folders), in the order chosen. A folder without photos is named
// in the problems.
QStringList PhotosOfChoice(const QStringList& chosen, QStringList& problems);

// Sorts paths by their file names as PhotosInFolder does.
void SortByName(QStringList& paths);

} // namespace tandolo
