#include "maker/PhotoFolder.h"

#include "maker/PhotoFormats.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tandolo {

void SortByName(QStringList& paths) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(paths.begin(), paths.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
}

QStringList PhotosInFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return {};
    }
    // QDir matches its name filters in any case.
    const QDir dir(folder, QString(), QDir::NoSort, QDir::Files);
    QStringList photos;
    for (const QString& name : dir.entryList(PhotoNamePatterns())) {
        photos << dir.filePath(name);
    }
    SortByName(photos);
    return photos;
}

} // namespace tandolo
