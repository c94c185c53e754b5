#include "window/PictureLoader.h"

#include "window/BitmapCheck.h"
#include "window/Placeholder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdio>
#include <span>

namespace tandolo {

namespace {

// A fence behind the header check: even if the decoder wanted a bigger image
// than the check lets through, it may not allocate more than this. The limit
// is process-wide in Qt, so it is put back after our read.
constexpr int AllocationLimitMegabytes = 5;

class AllocationLimit {
public:
    AllocationLimit() : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(AllocationLimitMegabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

// The image the bitmap decoder makes for this header. Handing it one of that
// size and format, filled beforehand, makes it decode into our buffer.
QImage PrefilledImage(const BitmapHeader& header) {
    QImage::Format format = QImage::Format_RGB32;
    if (header.bitCount == 1) {
        format = QImage::Format_Mono;
    } else if (header.bitCount <= 8) {
        format = QImage::Format_Indexed8;
    }
    const int height = header.height < 0 ? -header.height : header.height;
    QImage image(header.width, height, format);
    image.fill(0);
    return image;
}

BitmapFile Refused(QString problem) {
    return {QImage(), std::move(problem)};
}

} // namespace

BitmapFile ReadBitmapFile(const QString& path) {
    // Directories, FIFOs (which would block the open for ever), devices and
    // dangling links are all not regular files.
    const QFileInfo info(path);
    if (!info.exists()) {
        return Refused(QStringLiteral("not found"));
    }
    if (!info.isFile()) {
        return Refused(QStringLiteral("not a regular file"));
    }
    if (info.size() > static_cast<qint64>(MaxBitmapFileBytes)) {
        return Refused(QStringLiteral("file too large"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Refused(QStringLiteral("cannot be read"));
    }
    // Read at most one byte more than allowed, in case the file grew.
    QByteArray bytes = file.read(static_cast<qint64>(MaxBitmapFileBytes) + 1);
    file.close();

    const BitmapCheckResult check = CheckBitmap(
        std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    if (!check.Ok()) {
        return Refused(QString::fromLatin1(check.problem));
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Otherwise a GIF named .bmp would still be decoded as a GIF.
    reader.setAutoDetectImageFormat(false);
    QImage image = PrefilledImage(check.header);
    {
        const AllocationLimit limit;
        if (!reader.read(&image) || image.isNull()) {
            return Refused(QStringLiteral("not a readable bitmap"));
        }
    }
    return {image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32),
            QString()};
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
    QString looked = QStringLiteral("%1: %2").arg(here, local.problem);
    if (!shippedFolder_.isEmpty()) {
        const BitmapFile shipped = ReadBitmapFile(QDir(shippedFolder_).filePath(name));
        if (!shipped.image.isNull()) {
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
    if (reportedFailures_.insert(fileName).second) {
        std::fprintf(stderr, "tandolo: cannot load %s (%s); showing a placeholder\n",
                     fileName.c_str(), qUtf8Printable(looked));
    }
    return PlaceholderPicture(fileName);
}

} // namespace tandolo
