#pragma once

#include <QImage>
#include <QString>
#include <set>
#include <string>

namespace tandolo {

// Reads a picture file anew on every call: first by its bare name from the
// current directory, then from the shipped picture folder. When neither
// gives a bitmap, a placeholder stands in so the game stays playable.
class PictureLoader {
public:
    explicit PictureLoader(QString shippedFolder);

    QImage Load(const std::string& fileName);

    // The picture folder installed with the program, relative to it.
    static QString DefaultShippedFolder();

private:
    QString shippedFolder_;
    bool reportedFallback_ = false;
    std::set<std::string> reportedFailures_;
};

} // namespace tandolo
