#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>

namespace tandolo {

enum class FileProblem { None, NotFound, NotAFile, TooLarge, Unreadable };

// Opens a regular file of at most maxBytes for reading into file. The file is
// opened without waiting, since opening a FIFO or some devices would wait for
// ever, and the opened file itself is checked, so a path swapped for something
// else between a look at it and the open cannot slip through.
FileProblem OpenRegularFile(const QString& path, qint64 maxBytes, QFile& file);

struct FileBytes {
    QByteArray bytes;
    QString problem; // empty when the bytes are the whole file
};

// Reads a whole regular file of at most maxBytes, opened as above. The
// problem is said in a few English words, for standard error.
FileBytes ReadRegularFile(const QString& path, std::size_t maxBytes);

} // namespace tandolo
