/*
 * Adapts a ReplacedFile to QIODevice for writing only. Create makes the temporary file and opens
 * the device. writeData hands each chunk to ReplacedFile::Write, reads always return -1, and
 * Commit closes the device before putting the file in place.
 */
#include "maker/cards/ReplacingFile.h"

#include <QFile>
#include <span>

namespace tandolo {

ReplacingFile::ReplacingFile(const QString& target)
    : file_(QFile::encodeName(target).toStdString()) {}

ReplacingFile::~ReplacingFile() {
    if (isOpen()) {
        close();
    }
}

int ReplacingFile::Create() {
    const int error = file_.Create();
    if (error == 0) {
        open(QIODevice::WriteOnly);
    }
    return error;
}

qint64 ReplacingFile::readData(char*, qint64) {
    return -1;
}

qint64 ReplacingFile::writeData(const char* data, qint64 size) {
    const auto bytes = std::as_bytes(std::span(data, static_cast<std::size_t>(size)));
    // Reports the whole size as written, or -1, which QIODevice takes as an error.
    return file_.Write(bytes) == 0 ? size : -1;
}

int ReplacingFile::Commit() {
    if (isOpen()) {
        close();
    }
    return file_.Commit();
}

} // namespace tandolo
