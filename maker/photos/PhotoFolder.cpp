#include "maker/photos/PhotoFolder.h"

#include "maker/photos/PhotoFormats.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tandolo {

namespace {

// Compares names as a parent reads them: runs of digits as numbers, the
// rest by letter whatever their case.
int CompareNames(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit()) {
                ++i;
            }
            while (j < b.size() && b[j].isDigit()) {
                ++j;
            }
            // Without leading zeros, the longer run is the larger number.
            QStringView digitsA = QStringView(a).mid(startA, i - startA);
            QStringView digitsB = QStringView(b).mid(startB, j - startB);
            while (digitsA.size() > 1 && digitsA.front() == u'0') {
                digitsA = digitsA.mid(1);
            }
            while (digitsB.size() > 1 && digitsB.front() == u'0') {
                digitsB = digitsB.mid(1);
            }
            if (digitsA.size() != digitsB.size()) {
                return digitsA.size() < digitsB.size() ? -1 : 1;
            }
            if (const int order = digitsA.compare(digitsB); order != 0) {
                return order;
            }
            continue;
        }
        if (const int order = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
            order != 0) {
            return order;
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return a.compare(b);
}

} // namespace

void SortByName(QStringList& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return CompareNames(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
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

QStringList PhotosOfChoice(const QStringList& chosen, QStringList& problems) {
    QStringList photos;
    for (const QString& path : chosen) {
        if (QFileInfo(path).isDir()) {
            const QStringList inFolder = PhotosInFolder(path);
            if (inFolder.isEmpty()) {
                problems << QStringLiteral("Im Ordner „%1“ liegen keine Fotos.")
                                .arg(QDir::toNativeSeparators(path));
            }
            photos += inFolder;
        } else {
            photos << path;
        }
    }
    return photos;
}

} // namespace tandolo
