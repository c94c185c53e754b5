#include "maker/commandline/PhotosApart.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tandolo {

bool PhotosApartFrom(const QStringList& photos, const QString& folder) {
    // A folder not there yet holds no photo.
    const QString target = QFileInfo(folder).canonicalFilePath();
    return target.isEmpty() ||
           std::none_of(photos.begin(), photos.end(), [&](const QString& photo) {
               const QFileInfo file(photo);
               // A photo missing is not read at all; its folder still counts.
               const QString real = file.canonicalFilePath();
               return QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real)
                          .dir()
                          .canonicalPath() == target;
           });
}

} // namespace tandolo
