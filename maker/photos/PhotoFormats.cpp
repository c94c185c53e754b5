#include "maker/photos/PhotoFormats.h"

#include <QImageReader>
#include <algorithm>

namespace tandolo {

namespace {

// The formats a photo may come in: Qt's name for its reader (none for those
// read through libheif, whose library is loaded only to read one), the name
// a parent knows and the usual suffixes.
struct PhotoFormat {
    const char* qtName;
    const char* label;
    const char* patterns;
};
constexpr PhotoFormat PhotoFormats[] = {
    {"jpeg", "JPEG", "*.jpg *.jpeg *.jpe"},
    {nullptr, "HEIC/HEIF", "*.heic *.heif *.hif"},
    {nullptr, "AVIF", "*.avif"},
    {"png", "PNG", "*.png"},
    {"webp", "WebP", "*.webp"},
    {"gif", "GIF", "*.gif"},
    {"bmp", "BMP", "*.bmp *.dib"},
    {"tiff", "TIFF", "*.tif *.tiff"},
};

// The formats readable here, in the order above.
std::vector<const PhotoFormat*> Readable() {
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    std::vector<const PhotoFormat*> readable;
    for (const PhotoFormat& format : PhotoFormats) {
        if (format.qtName == nullptr || installed.contains(QByteArray(format.qtName))) {
            readable.push_back(&format);
        }
    }
    return readable;
}

} // namespace

bool IsQtPhotoFormat(const QByteArray& format) {
    return std::any_of(std::begin(PhotoFormats), std::end(PhotoFormats),
                       [&format](const PhotoFormat& known) {
                           return known.qtName != nullptr && format == known.qtName;
                       });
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
