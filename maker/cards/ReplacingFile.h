#pragma once

#include "platform/ReplacedFile.h"

#include <QIODevice>
#include <QString>

namespace tandolo {

// A ReplacedFile as a device to write into (QPdfWriter writes into one): no
// half-written file, and an older one as it was, whatever goes wrong. What
// went wrong is the system's error number, for FileErrorText.
class ReplacingFile : public QIODevice {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file and opens the device for writing; 0 or the
    // error number.
    int Create();
    // Puts the file in place; 0 or the error number of the first write
    // that failed, or of the flush or rename.
    int Commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    ReplacedFile file_;
};

} // namespace tandolo
