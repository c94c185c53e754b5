#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tandolo {

// A file written under a temporary name beside its target and renamed into
// place only once complete and on the disk, so that a failure, a full disk
// or an end half-way leaves no half-written file and an older one as it
// was. What went wrong is the system's error number, for FileErrorText.
class ReplacingFile : public QIODevice {
public:
    explicit ReplacingFile(QString target);
    ~ReplacingFile() override; // the temporary file goes unless committed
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
    void Discard();

    QString target_;
    QByteArray temporary_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace tandolo
