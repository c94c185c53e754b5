#include "window/PictureLoader.h"

#include "window/Placeholder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cstdio>

namespace tandolo {

namespace {

QImage ReadBitmap(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

PictureLoader::PictureLoader(QString shippedFolder) : shippedFolder_(std::move(shippedFolder)) {}

QString PictureLoader::DefaultShippedFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tandolo/pictures"));
}

QImage PictureLoader::Load(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    QImage image = ReadBitmap(name);
    if (!image.isNull()) {
        return image;
    }
    if (!shippedFolder_.isEmpty()) {
        image = ReadBitmap(shippedFolder_ + QLatin1Char('/') + name);
        if (!image.isNull()) {
            if (!reportedFallback_) {
                reportedFallback_ = true;
                std::fprintf(stderr, "tandolo: pictures not found in %s, using %s\n",
                             qUtf8Printable(QDir::currentPath()), qUtf8Printable(shippedFolder_));
            }
            return image;
        }
    }
    if (reportedFailures_.insert(fileName).second) {
        std::fprintf(stderr, "tandolo: cannot load %s from %s or %s, showing a placeholder\n",
                     fileName.c_str(), qUtf8Printable(QDir::currentPath()),
                     qUtf8Printable(shippedFolder_));
    }
    return PlaceholderPicture(fileName);
}

} // namespace tandolo
