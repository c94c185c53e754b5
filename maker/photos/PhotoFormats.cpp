#include "maker/photos/PhotoFormats.h"

#include "maker/photos/HeifPhoto.h"
#include "maker/photos/JpegPhoto.h"
#include "maker/photos/QtPhoto.h"

#include <QImageReader>
#include <algorithm>

namespace tandolo {

namespace {

// HEIF, HEIC and AVIF are read through libheif, which is loaded only to read
// one; the others through Qt's readers, where their plugins are installed.
constexpr PhotoFormat Formats[] = {
    {"JPEG", "*.jpg *.jpeg *.jpe", "jpeg", nullptr, ReadJpegPhoto},
    {"HEIC/HEIF", "*.heic *.heif *.hif", nullptr, IsHeicFile, ReadHeifFile},
    {"AVIF", "*.avif", nullptr, IsAvifFile, ReadHeifFile},
    {"PNG", "*.png", "png", nullptr, ReadQtPhoto},
    {"WebP", "*.webp", "webp", nullptr, ReadQtPhoto},
    {"GIF", "*.gif", "gif", nullptr, ReadQtPhoto},
    {"BMP", "*.bmp *.dib", "bmp", nullptr, ReadQtPhoto},
    {"TIFF", "*.tif *.tiff", "tiff", nullptr, ReadQtPhoto},
};

// The formats readable here, in the order above.
std::vector<const PhotoFormat*> Readable() {
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    std::vector<const PhotoFormat*> readable;
    for (const PhotoFormat& format : Formats) {
        if (format.qtName == nullptr || installed.contains(QByteArray(format.qtName))) {
            readable.push_back(&format);
        }
    }
    return readable;
}

} // namespace

std::span<const PhotoFormat> PhotoFormats() {
    return Formats;
}

QStringList PhotoNamePatterns() {
    QStringList patterns;
    for (const PhotoFormat* format : Readable()) {
        patterns += QString::fromLatin1(format->patterns).split(u' ');
    }
    return patterns;
}

QString AnyCasePattern(const QString& pattern) {
    QString anyCase;
    for (const QChar c : pattern) {
        if (c.isLetter()) {
            anyCase += u'[' + c.toLower() + c.toUpper() + u']';
        } else {
            anyCase += c;
        }
    }
    return anyCase;
}

QStringList PhotoDialogFilters() {
    QStringList labels;
    QStringList patterns;
    for (const PhotoFormat* format : Readable()) {
        labels += QString::fromLatin1(format->label);
        for (const QString& pattern : QString::fromLatin1(format->patterns).split(u' ')) {
            patterns += AnyCasePattern(pattern);
        }
    }
    // Dialogs that show only a filter's name show the formats too.
    return {QStringLiteral("Fotos: %1 (%2)")
                .arg(labels.join(QStringLiteral(", ")), patterns.join(u' ')),
            QStringLiteral("Alle Dateien (*)")};
}

} // namespace tandolo
