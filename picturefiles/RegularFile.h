#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace tandolo {

struct FileBytes {
    QByteArray bytes;
    QString problem; // empty when the bytes are the whole file
};

// Reads a whole regular file of at most maxBytes. The file is opened without
// waiting, since opening a FIFO or some devices would wait for ever, and the
// opened file itself is checked, so a path swapped for something else
// between a look at it and the open cannot slip through.
FileBytes ReadRegularFile(const QString& path, std::size_t maxBytes);

} // namespace tandolo
