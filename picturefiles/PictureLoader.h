#pragma once

#include "picturefiles/BitmapDecoder.h"

#include <QImage>
#include <QString>
#include <set>
#include <string>

namespace tandolo {

// Reads one Windows bitmap file anew, whatever the path names: anything but
// a regular file of sane size with a sound bitmap header is refused before a
// decoder sees it. The image is what DecodeBitmap makes of the file.
BitmapFile ReadBitmapFile(const QString& path);

// Reads a picture file anew on every call: first by its bare name from the
// current directory, then from the shipped picture folder. When neither
// gives a bitmap, a placeholder stands in so the game stays playable.
// Standard error hears once about the fallback to the shipped folder and
// once about each file that could not be loaded at all.
class PictureLoader {
public:
    explicit PictureLoader(QString shippedFolder);

    QImage Load(const std::string& fileName);

    const QString& ShippedFolder() const { return shippedFolder_; }

    // The picture folder installed with the program, relative to it.
    static QString DefaultShippedFolder();

private:
    QString shippedFolder_;
    bool reportedFallback_ = false;
    std::set<std::string> reportedFailures_;
};

} // namespace tandolo
