#pragma once

#include <QString>
#include <QStringList>

namespace tandolo {

// Whether writing pictures into the folder leaves every photo as it is: none
// of them lies in it, links followed. Where one does, all photos of a round
// are read before any picture is written over them.
bool PhotosApartFrom(const QStringList& photos, const QString& folder);

} // namespace tandolo
