/*
 * Loads a picture for the game by trying three sources in turn: the bare file name relative to the
 * current directory, the same name inside the shipped folder, and finally a generated placeholder.
 * ReadBitmapFile does each attempt by reading the file through ReadRegularFile, within the bitmap
 * size limit, and handing the bytes to DecodeBitmap. The loader keeps two pieces of state so that
 * standard error is not flooded. A flag marks the first successful fallback to the shipped folder,
 * and a set holds the names that failed everywhere.
 */
#include "picturefiles/PictureLoader.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/Placeholder.h"
#include "picturefiles/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace tandolo {

BitmapFile ReadBitmapFile(const QString& path) {
    FileBytes file = ReadRegularFile(path, MaxBitmapFileBytes);
    if (!file.problem.isEmpty()) {
        // A file that cannot be read comes back as a null image with the short English reason.
        return {QImage(), file.problem, false};
    }
    return DecodeBitmap(file.bytes);
}

PictureLoader::PictureLoader(QString shippedFolder) : shippedFolder_(std::move(shippedFolder)) {}

QString PictureLoader::DefaultShippedFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tandolo/pictures"));
}

QImage PictureLoader::Load(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    // The bare name, so it is opened relative to the current directory as it
    // is now, not as it was at start-up.
    const BitmapFile local = ReadBitmapFile(name);
    if (!local.image.isNull()) {
        return local.image;
    }
    const QString here = QDir::currentPath();
    // Collects each place tried with its reason, as "current folder: reason", and later "; shipped
    // folder: reason" is appended.
    QString looked = QStringLiteral("%1: %2").arg(here, local.problem);
    // An empty shipped folder skips the second attempt and goes straight to the placeholder.
    if (!shippedFolder_.isEmpty()) {
        const BitmapFile shipped = ReadBitmapFile(QDir(shippedFolder_).filePath(name));
        if (!shipped.image.isNull()) {
            // Only the first fallback in this loader's life is reported, whichever file caused it.
            if (!reportedFallback_) {
                reportedFallback_ = true;
                std::fprintf(stderr, "tandolo: %s in %s: %s; using the pictures in %s\n",
                             fileName.c_str(), qUtf8Printable(here), qUtf8Printable(local.problem),
                             qUtf8Printable(shippedFolder_));
            }
            return shipped.image;
        }
        looked += QStringLiteral("; %1: %2").arg(shippedFolder_, shipped.problem);
    }
    // insert().second is true only the first time a name fails, so a missing file loaded again
    // stays quiet but still gets its placeholder.
    if (reportedFailures_.insert(fileName).second) {
        std::fprintf(stderr, "tandolo: cannot load %s (%s); showing a placeholder\n",
                     fileName.c_str(), qUtf8Printable(looked));
    }
    return PlaceholderPicture(fileName);
}

} // namespace tandolo
