#pragma once

#include <QString>

namespace tandolo {

// The folder photos were last chosen from, kept in the maker's settings
// between runs. Where none was kept, or it is gone, the desktop's pictures
// folder, or the home folder where there is none.
QString PhotoFolderToStartIn();

void RememberPhotoFolder(const QString& folder);

} // namespace tandolo
